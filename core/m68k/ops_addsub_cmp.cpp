// Groups 0x9, 0xD and 0xB: ADD, SUB and their address and extended forms, CMP and EOR.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

namespace {

// Variant 1: SUBA (group 0x9).
struct AddaSubaFamily {
    template <uint32_t C, SizeIndex S, uint32_t Sub>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        uint32_t v = cpu.ReadOperand(operand, S);
        // A word operand is widened with its sign and the whole 32-bit register takes part: 0xFFFF
        // becomes 0xFFFFFFFF, so the word form of ADDA then subtracts 1.
        if (S == SizeWord) v = SignExtend16(v);
        uint32_t& reg = cpu.a[RegX(op)];
        // No flag helper is called, so the condition codes stay as they were. The register is read
        // after the decode, so a step made by the operand's own mode, as in ADDA (A0)+,A0, is
        // already in it.
        reg = Sub ? reg - v : reg + v;
        cpu.instructionCycles += times::AddaSuba(S, C);
    }
};

// Variant bit 0: the operand is the destination (bit 8); bit 1: SUB (group 0x9).
struct AddSubFamily {
    template <uint32_t C, SizeIndex S, uint32_t V>
    static void Run(M68KContext& cpu, uint16_t op) {
        constexpr bool sub = (V & 2) != 0;
        // Decoded once for both the read and the write back, because the decode may consume
        // extension words and step an address register.
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t v = cpu.ReadOperand(operand, S);
        uint32_t& reg = cpu.d[RegX(op)];
        if constexpr ((V & 1) != 0) {
            // Subtraction is not symmetric: with the operand as destination it is operand minus
            // register, in the other branch register minus operand.
            const uint32_t r =
                sub ? cpu.SubFlags(v, reg, S, false, false, true) : cpu.AddFlags(v, reg, S, false, false);
            cpu.WriteOperand(operand, S, r);
            cpu.instructionCycles += times::Arith(S, C, true);
        } else {
            const uint32_t r =
                sub ? cpu.SubFlags(reg, v, S, false, false, true) : cpu.AddFlags(reg, v, S, false, false);
            // Bits above the size survive: adding byte 0x01 to 0x123456FF gives 0x12345600.
            reg = (reg & ~SizeMask[S]) | r;
            cpu.instructionCycles += times::Arith(S, C, false);
        }
    }
};

// Compares at full length whatever the operand size: with A0 at 0x00010005 a word operand of 5 is
// not equal, because the upper half of the register counts.
struct CmpaFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        uint32_t v = cpu.ReadOperand(operand, S);
        if (S == SizeWord) v = SignExtend16(v);
        cpu.SubFlags(cpu.a[RegX(op)], v, SizeLong, false, false, false);
        cpu.instructionCycles += times::Cmpa(S, C);
    }
};

struct CmpFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t v = cpu.ReadOperand(operand, S);
        // The subtraction of SUB with its result dropped. The last argument is false where SUB
        // passes true, as a compare must leave X alone.
        cpu.SubFlags(cpu.d[RegX(op)], v, S, false, false, false);
        cpu.instructionCycles += times::Cmp(S, C);
    }
};

struct EorFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t v = cpu.ReadOperand(operand, S);
        // The register is cut to the operand size first, so that no higher bits reach the flags or
        // the write.
        const uint32_t r = (cpu.d[RegX(op)] & SizeMask[S]) ^ v;
        cpu.LogicFlags(r, S);
        cpu.WriteOperand(operand, S, r);
        cpu.instructionCycles += times::Eor(S, C);
    }
};

// Long when bit 8 is set, else word.
inline SizeIndex AddressSize(uint16_t op) { return (op & 0x100) ? SizeLong : SizeWord; }

}  // namespace

Handler PickAddaSuba(uint16_t op) {
    return Pick<AddaSubaFamily, 2, kEaClasses, SizeWord, 2>(EaClassOfOp(op), AddressSize(op),
                                                            (op >> 12) == 0x9 ? 1 : 0);
}

Handler PickAddSub(uint16_t op) {
    // SUB.W D0,(A0) is 0x9150: group 0x9 gives 2 and bit 8 gives 1, so variant 3. ADD.W (A0),D0 is
    // 0xD050 and gives 0.
    const uint32_t variant = ((op >> 12) == 0x9 ? 2 : 0) | ((op & 0x100) ? 1 : 0);
    return Pick<AddSubFamily, 4>(EaClassOfOp(op), Size(op), variant);
}

Handler PickCmpa(uint16_t op) { return Pick<CmpaFamily, 1, kEaClasses, SizeWord, 2>(EaClassOfOp(op), AddressSize(op)); }
Handler PickCmp(uint16_t op) { return Pick<CmpFamily>(EaClassOfOp(op), Size(op)); }
Handler PickEor(uint16_t op) { return Pick<EorFamily>(EaClassOfOp(op), Size(op)); }

void AddxSubx(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const bool sub = (op >> 12) == 0x9;
    const uint32_t rx = RegX(op), ry = RegY(op);
    // Bit 3 chooses between data registers and memory reached through predecremented address
    // registers.
    if (!(op & 8)) {
        const uint32_t src = cpu.d[ry], dst = cpu.d[rx];
        const uint32_t r =
            sub ? cpu.SubFlags(dst, src, size, true, true, true) : cpu.AddFlags(dst, src, size, true, true);
        cpu.d[rx] = (cpu.d[rx] & ~SizeMask[size]) | r;
        cpu.instructionCycles += times::AddxSubx(size, false, sub);
        return;
    }
    // A byte step on A7 is 2, not 1, so that the stack pointer stays even.
    cpu.a[ry] -= (size == SizeByte && ry == 7) ? 2 : SizeBytes[size];
    const uint32_t src = cpu.ReadSized(cpu.a[ry], size);
    // The source must be stepped and read before the destination. When both name the same register
    // it steps twice, and the destination lies one element below the source.
    cpu.a[rx] -= (size == SizeByte && rx == 7) ? 2 : SizeBytes[size];
    const uint32_t at = cpu.a[rx];
    const uint32_t dst = cpu.ReadSized(at, size);
    const uint32_t r = sub ? cpu.SubFlags(dst, src, size, true, true, true) : cpu.AddFlags(dst, src, size, true, true);
    cpu.WriteWatched(at, size, r);
    cpu.instructionCycles += times::AddxSubx(size, true, sub);
}

void Cmpm(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const uint32_t rx = RegX(op), ry = RegY(op);
    const uint32_t src = cpu.ReadSized(cpu.a[ry], size);
    // The step comes between the two reads, so with rx equal to ry two neighbouring elements are
    // compared, the second minus the first.
    cpu.a[ry] += (size == SizeByte && ry == 7) ? 2 : SizeBytes[size];
    const uint32_t dst = cpu.ReadSized(cpu.a[rx], size);
    cpu.a[rx] += (size == SizeByte && rx == 7) ? 2 : SizeBytes[size];
    cpu.SubFlags(dst, src, size, false, false, false);
    cpu.instructionCycles += times::Cmpm(size);
}

}  // namespace quillmar::ops
