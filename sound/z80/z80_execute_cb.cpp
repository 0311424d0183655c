// The CB group: rotates and shifts, BIT, RES and SET, plain and indexed. One
// template instance per operation byte and index choice, one dense switch each.
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_interpreter.h"
#include "sound/z80/z80_opcode_cases.h"
#include "sound/z80/z80_prefixed_ops.h"

namespace quillmar {

namespace {

template <int Op>
inline uint8_t Operate(Z80Context& z, uint8_t value) {
    constexpr Z80CbOp kOp = Z80CbOps[Op];
    if constexpr (kOp.kind == Z80CbKind::RotateShift)
        return z.RotateShift(kOp.y, value);
    else if constexpr (kOp.kind == Z80CbKind::Reset)
        return uint8_t(value & ~(1u << kOp.y));
    else
        return uint8_t(value | (1u << kOp.y));
}

// One operation; address is the operand's for the indexed forms.
template <int I, int Op>
[[gnu::always_inline]] inline void RunCB(Z80Context& z, uint16_t address) {
    constexpr Z80CbOp kOp = Z80CbOps[Op];
    constexpr int y = kOp.y, reg = kOp.reg;
    constexpr bool bit = kOp.kind == Z80CbKind::Bit;
    if constexpr (I == kIndexHL && reg != 6) {
        z.instructionCycles += 8;
        uint8_t value = z.regs[reg];
        if constexpr (bit)
            z.Bit(y, value, value);
        else
            z.regs[reg] = Operate<Op>(z, value);
    } else {
        if constexpr (I == kIndexHL) address = z.HL();
        uint8_t value = z.Read8(address);
        if constexpr (bit) {
            // Bits 5 and 3 come from the high byte of the operand's address.
            z.Bit(y, value, uint8_t(address >> 8));
            z.instructionCycles += I == kIndexHL ? 12 : 16;
        } else {
            uint8_t result = Operate<Op>(z, value);
            z.Write8(address, result);
            // The indexed forms also copy the result into register z (plain H and L).
            if constexpr (I != kIndexHL && reg != 6) z.regs[reg] = result;
            z.instructionCycles += I == kIndexHL ? 15 : 19;
        }
    }
}

#define Z80_RUN_CB_CASE(n) \
    case n: RunCB<I, n>(z, address); return;

template <int I>
void RunCBWith(Z80Context& z, uint8_t op, uint16_t address) {
    switch (op) { Z80_OPCODE_CASES(Z80_RUN_CB_CASE) }
}

#undef Z80_RUN_CB_CASE

}  // namespace

void RunCBGroupApart(Z80Context& z, int index, uint8_t op, uint16_t address) {
    switch (index) {
        case kIndexHL: RunCBWith<kIndexHL>(z, op, address); break;
        case kIndexIX: RunCBWith<kIndexIX>(z, op, address); break;
        default: RunCBWith<kIndexIY>(z, op, address); break;
    }
}

void Z80Context::ExecuteCB(int index) {
    uint16_t address = 0;
    if (index != kIndexHL) {
        // DD CB d op: the displacement comes before the operation byte.
        const int8_t d = int8_t(FetchByte());
        address = uint16_t((index == kIndexIX ? ix : iy) + d);
    }
    const uint8_t op = FetchOpcode();
    r = uint8_t(r + 1);
    RunCBGroupApart(*this, index, op, address);
}

}  // namespace quillmar
