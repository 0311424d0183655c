// Groups 0x5 and 0x6: ADDQ, SUBQ, Scc, DBcc and the branches.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

namespace {

// Handlers per condition code.
template <class F, std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> BuildConditions(std::index_sequence<I...>) {
    // Entry i is the handler compiled for condition i, so the condition is a constant inside Run.
    return {{&F::template Run<uint32_t(I)>...}};
}

template <class F>
Handler PickCondition(uint32_t cc) {
    static constexpr std::array<Handler, 16> table = BuildConditions<F>(std::make_index_sequence<16>());
    // Callers pass op >> 8 with the group still in the upper bits; the mask leaves the condition,
    // as 0x66 gives 6.
    return table[cc & 15];
}

struct DbccFamily {
    template <uint32_t Cc>
    static void Run(M68KContext& cpu, uint16_t op) {
        // Fetched before the condition is tested, so that the PC moves past the displacement on
        // the paths that do not branch too.
        const uint32_t disp = SignExtend16(cpu.NextWord());
        if (Condition(cpu, Cc)) {
            cpu.instructionCycles += times::kDbccHolds;
            return;
        }
        uint32_t& reg = cpu.d[RegY(op)];
        // Only the low word counts and the upper half is kept: 0x00010000 becomes 0x0001FFFF and
        // the loop ends.
        const uint32_t low = (reg - 1) & 0xFFFF;
        reg = (reg & 0xFFFF0000u) | low;
        // Expiry is the step from 0 to -1, so a counter that starts at n lets the loop body run n
        // + 1 times.
        if (low == 0xFFFF) {
            cpu.instructionCycles += times::kDbccExpired;
            return;
        }
        // The displacement counts from its own word: read back after the fetch,
        // which may have gone to the bus, rather than kept across it.
        cpu.pc = (cpu.instructionPc + 2 + disp) & kPcMask;
        cpu.instructionCycles += times::kDbccLoops;
    }
};

struct BranchFamily {
    template <uint32_t Cc>
    static void Run(M68KContext& cpu, uint16_t op) {
        // Both displacement forms count from the word after the opcode, so the base must not
        // include the extension word: a word displacement of 0x10 at 0x1000 leads to 0x1012.
        const uint32_t base = cpu.instructionPc + 2;
        uint32_t disp = SignExtend8(op & 0xFF);
        // A zero displacement byte marks the word form.
        const bool wordDisp = disp == 0;
        if (wordDisp) disp = SignExtend16(cpu.NextWord());
        if (Condition(cpu, Cc)) {
            cpu.pc = (base + disp) & kPcMask;
            cpu.instructionCycles += times::kBranchTaken;
        } else {
            cpu.instructionCycles += times::BranchNotTaken(wordDisp);
        }
    }
};

// Variant 1: SUBQ (bit 8).
struct AddqSubqFamily {
    template <uint32_t C, SizeIndex S, uint32_t Sub>
    static void Run(M68KContext& cpu, uint16_t op) {
        // The three-bit field cannot hold 8, so 0 stands for it.
        const uint32_t data = RegX(op) == 0 ? 8 : RegX(op);
        // An address register changes in all 32 bits whatever the size, and the flags stay as they
        // were.
        if constexpr (C == 1) {
            uint32_t& reg = cpu.a[RegY(op)];
            reg = Sub ? reg - data : reg + data;
            cpu.instructionCycles += times::Addq(S, C, Sub);
        } else {
            // Decoded once and used for both the read and the write, so an address register that
            // the mode steps moves only once.
            const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
            const uint32_t dst = cpu.ReadOperand(operand, S);
            const uint32_t r =
                Sub ? cpu.SubFlags(dst, data, S, false, false, true) : cpu.AddFlags(dst, data, S, false, false);
            cpu.WriteOperand(operand, S, r);
            cpu.instructionCycles += times::Addq(S, C, Sub);
        }
    }
};

// The condition stays a run-time field: the class alone picks the instance.
struct SccFamily {
    template <uint32_t C, SizeIndex, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const bool holds = Condition(cpu, op >> 8);
        const Operand operand = DecodeEa<C>(cpu, RegY(op), SizeByte);
        cpu.WriteOperand(operand, SizeByte, holds ? 0xFF : 0);
        // The cost of the register form depends on the outcome, that of the memory forms on the
        // class.
        if constexpr (C == 0) {
            cpu.instructionCycles += times::SccRegister(holds);
        } else {
            cpu.instructionCycles += times::SccMemory(C);
        }
    }
};

}  // namespace

Handler PickScc(uint16_t op) { return Pick<SccFamily, 1, kEaClasses, SizeByte, 1>(EaClassOfOp(op), SizeByte); }
Handler PickDbcc(uint16_t op) { return PickCondition<DbccFamily>(op >> 8); }
Handler PickBranch(uint16_t op) { return PickCondition<BranchFamily>(op >> 8); }
Handler PickAddqSubq(uint16_t op) { return Pick<AddqSubqFamily, 2>(EaClassOfOp(op), Size(op), (op & 0x100) ? 1 : 0); }

void Bsr(M68KContext& cpu, uint16_t op) {
    const uint32_t base = cpu.instructionPc + 2;
    uint32_t disp = SignExtend8(op & 0xFF);
    // The word form must be fetched before the push, since the PC is the return address: a BSR at
    // 0x1000 pushes 0x1002 in the byte form and 0x1004 in the word form.
    if (disp == 0) disp = SignExtend16(cpu.NextWord());
    cpu.a[7] -= 4;
    cpu.WriteWatched(cpu.a[7], SizeLong, cpu.pc);
    cpu.pc = (base + disp) & kPcMask;
    cpu.instructionCycles += times::kBsr;
}

}  // namespace quillmar::ops
