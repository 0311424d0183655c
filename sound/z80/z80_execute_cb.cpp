// The CB group: rotates and shifts, BIT, RES and SET, plain and indexed.
#include "sound/z80/z80_context.h"

namespace quillmar {

namespace {

inline uint8_t Operate(Z80Context& z, int x, int y, uint8_t value) {
    switch (x) {
        case 0: return z.RotateShift(y, value);
        case 2: return uint8_t(value & ~(1u << y));
        default: return uint8_t(value | (1u << y));
    }
}

}  // namespace

void Z80Context::ExecuteCB(int index) {
    uint16_t address = 0;
    if (index != kIndexHL) {
        // DD CB d op: the displacement comes before the operation byte.
        int8_t d = int8_t(Read8(pc++));
        address = uint16_t((index == kIndexIX ? ix : iy) + d);
    }
    const uint8_t op = FetchOpcode();
    r = uint8_t(r + 1);
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;

    if (index == kIndexHL && z != 6) {
        instructionCycles += 8;
        uint8_t value = regs[z];
        if (x == 1) Bit(y, value, value);
        else regs[z] = Operate(*this, x, y, value);
        return;
    }
    if (index == kIndexHL) address = HL();
    uint8_t value = Read8(address);
    if (x == 1) {
        // Bits 5 and 3 come from the high byte of the operand's address.
        Bit(y, value, uint8_t(address >> 8));
        instructionCycles += index == kIndexHL ? 12 : 16;
        return;
    }
    uint8_t result = Operate(*this, x, y, value);
    Write8(address, result);
    // The indexed forms also copy the result into register z (plain H and L).
    if (index != kIndexHL && z != 6) regs[z] = result;
    instructionCycles += index == kIndexHL ? 15 : 19;
}

}  // namespace quillmar
