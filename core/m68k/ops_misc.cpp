// Group 0x4: control, stack frames, status register moves and one-operand
// instructions (MOVEM lives in ops_movem.cpp).
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

struct LeaFamily {
    template <uint32_t C, SizeIndex, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        // The decoded value is the address itself. It is never read through, so the memory it
        // names is not accessed, and no flags change.
        cpu.a[RegX(op)] = DecodeEa<C>(cpu, RegY(op), SizeLong).value;
        cpu.instructionCycles += times::Lea(C);
    }
};

// Variant: bits 9-10, NEGX, CLR, NEG, NOT.
struct NegxClrNegNotFamily {
    template <uint32_t C, SizeIndex S, uint32_t V>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        uint32_t r;
        if constexpr (V == 0) {
            // NEGX and NEG are both zero minus the operand; NEGX also passes true for the two
            // middle arguments, as ADDX and SUBX do. NEG of byte 0x01 gives 0xFF.
            r = cpu.SubFlags(0, cpu.ReadOperand(operand, S), S, true, true, true);
        } else if constexpr (V == 1) {  // CLR does not read its operand
            r = 0;
            cpu.flagN = 0;
            cpu.flagZ = 1;
            cpu.flagV = 0;
            cpu.flagC = 0;
        } else if constexpr (V == 2) {
            r = cpu.SubFlags(0, cpu.ReadOperand(operand, S), S, false, false, true);
        } else {
            // The complement sets every bit above the operand size, so it is masked before the
            // flags and the write use it.
            r = ~cpu.ReadOperand(operand, S) & SizeMask[S];
            cpu.LogicFlags(r, S);
        }
        cpu.WriteOperand(operand, S, r);
        cpu.instructionCycles += times::OneOperand(S, C);
    }
};

// Variant 1: JMP (bit 6).
struct JsrJmpFamily {
    template <uint32_t C, SizeIndex, uint32_t Jmp>
    static void Run(M68KContext& cpu, uint16_t op) {
        constexpr uint32_t eaClass = C;
        // The target is worked out before the push below moves A7, so JSR (A7) jumps through the
        // old stack pointer.
        const uint32_t target = DecodeEa<C>(cpu, RegY(op), SizeLong).value & kPcMask;
        // A one-word jump to the next address still pays the wait the step cannot see.
        const bool stay = cpu.wordsFetched == 1 && target == cpu.pc;
        if constexpr (Jmp == 0) {
            cpu.a[7] -= 4;
            // The decode has consumed the extension words, so pc is the address of the next
            // instruction, which is where RTS must return.
            cpu.WriteWatched(cpu.a[7], SizeLong, cpu.pc);
        }
        // The comparison for stay has to be made before this line, since afterwards pc equals the
        // target in every case.
        cpu.pc = target;
        if (stay) cpu.ChargeWaitAlways();
        cpu.instructionCycles += Jmp ? times::Jmp(eaClass) : times::Jsr(eaClass);
        // Set for the modes whose target depends on a register. The others, absolute and PC with
        // displacement, have a target fixed by the instruction words and leave it 0.
        cpu.pcChanged = (eaClass <= kEaIndexed || eaClass == kEaPcIndexed) ? 1 : 0;
    }
};

struct PeaFamily {
    template <uint32_t C, SizeIndex, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        // Decoded before A7 moves: PEA (A7) with A7 at 0x1000 stores 0x1000 at 0xFFC.
        const uint32_t address = DecodeEa<C>(cpu, RegY(op), SizeLong).value;
        cpu.a[7] -= 4;
        cpu.WriteWatched(cpu.a[7], SizeLong, address);
        cpu.instructionCycles += times::Pea(C);
    }
};

// Sets the flags from the operand and writes nothing back.
struct TstFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        cpu.LogicFlags(cpu.ReadOperand(operand, S), S);
        cpu.instructionCycles += times::Tst(S, C);
    }
};

}  // namespace

Handler PickLea(uint16_t op) { return Pick<LeaFamily, 1, kEaClasses, SizeLong, 1>(EaClassOfOp(op), SizeLong); }
Handler PickNegxClrNegNot(uint16_t op) {
    // Bits 9-10 pick the operation: CLR.W D0 is 0x4240, which gives variant 1.
    return Pick<NegxClrNegNotFamily, 4>(EaClassOfOp(op), Size(op), (op >> 9) & 3);
}
Handler PickJsrJmp(uint16_t op) {
    return Pick<JsrJmpFamily, 2, kEaClasses, SizeLong, 1>(EaClassOfOp(op), SizeLong, (op & 0x40) ? 1 : 0);
}
Handler PickPea(uint16_t op) { return Pick<PeaFamily, 1, kEaClasses, SizeLong, 1>(EaClassOfOp(op), SizeLong); }
Handler PickTst(uint16_t op) { return Pick<TstFamily>(EaClassOfOp(op), Size(op)); }

void Nop(M68KContext& cpu, uint16_t) { cpu.instructionCycles += times::kNop; }

void Rts(M68KContext& cpu, uint16_t) {
    // The popped address is cut with the same mask as a jump target, so pc stays within its range.
    cpu.pc = cpu.PopLong() & kPcMask;
    cpu.pcChanged = 1;
    cpu.instructionCycles += times::kRts;
}

void Rte(M68KContext& cpu, uint16_t) {
    // ReturnFromException does the work on the stack frame; only the time is added here.
    cpu.ReturnFromException();
    cpu.instructionCycles += times::kRte;
}

void Rtr(M68KContext& cpu, uint16_t) {
    // The condition code word lies on top of the return address, so it is popped first.
    const uint16_t ccr = cpu.PopWord();
    cpu.pc = cpu.PopLong() & kPcMask;
    // Only the five flag bits come from the stack. The system byte is kept, so unlike RTE this
    // cannot change the mode.
    cpu.SetSR(uint16_t((cpu.StatusRegister() & 0xFFE0) | (ccr & 0x1F)));
    cpu.pcChanged = 1;
    cpu.instructionCycles += times::kRtr;
}

void ResetInstruction(M68KContext& cpu, uint16_t) { cpu.instructionCycles += times::kReset; }

void Stop(M68KContext& cpu, uint16_t) {
    // The fetch moves pc past the immediate word, so execution continues behind it once the
    // processor leaves the stopped state.
    const uint16_t imm = cpu.NextWord();
    cpu.SetSR(imm & kSrImplemented);
    cpu.stopped = 1;
    cpu.instructionCycles += times::kStop;
}

void Trapv(M68KContext& cpu, uint16_t) {
    // With V clear the instruction costs its time and does nothing else; with V set it raises
    // vector 7 with the next instruction as the return address.
    if (!cpu.flagV) {
        cpu.instructionCycles += times::kTrapv;
        return;
    }
    cpu.Exception(7, cpu.pc, -1);
    cpu.instructionCycles += times::kTrapvTaken;
}

void Trap(M68KContext& cpu, uint16_t op) {
    // The low four bits select vectors 32 to 47: TRAP #0 uses 32 and TRAP #15 uses 47.
    cpu.Exception(32 + (op & 15), cpu.pc, -1);
    cpu.instructionCycles += times::kTrap;
}

// Builds a stack frame. With A7 at 0x1000 and displacement -8, the old An is stored at 0xFFC, An
// becomes 0xFFC and A7 becomes 0xFF4.
void Link(M68KContext& cpu, uint16_t op) {
    const uint32_t n = RegY(op);
    const uint32_t value = cpu.a[n];
    cpu.a[7] -= 4;
    cpu.WriteWatched(cpu.a[7], SizeLong, value);
    cpu.a[n] = cpu.a[7];
    // The displacement is signed; a negative one reserves room below the saved register. It must
    // be added after An has taken the address of that saved value, or UNLK could not find it.
    cpu.a[7] += SignExtend16(cpu.NextWord());
    cpu.instructionCycles += times::kLink;
}

void Unlk(M68KContext& cpu, uint16_t op) {
    const uint32_t n = RegY(op);
    // Dropping A7 to the frame pointer discards the locals whatever their size, and the pop then
    // restores the An that LINK saved.
    cpu.a[7] = cpu.a[n];
    cpu.a[n] = cpu.PopLong();
    cpu.instructionCycles += times::kUnlk;
}

void MoveUsp(M68KContext& cpu, uint16_t op) {
    // Bit 3 gives the direction: set copies the user stack pointer to An, clear copies An to it.
    // otherSp is the user one only while A7 is the supervisor's, so this relies on supervisor
    // mode.
    if (op & 8) {
        cpu.a[RegY(op)] = cpu.otherSp;
    } else {
        cpu.otherSp = cpu.a[RegY(op)];
    }
    cpu.instructionCycles += times::kMoveUsp;
}

void Chk(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    const int32_t bound = int16_t(cpu.ReadOperand(operand, SizeWord));
    // The operand's time is charged whether or not the check fails; a failure adds the trap's time
    // to it.
    cpu.instructionCycles += times::Chk(EaClassOfOp(op));
    const int32_t value = int16_t(cpu.d[RegX(op)]);
    // Both values are signed words and the bound itself is allowed. With bound 10, 10 passes, 11
    // traps with N clear and -1 traps with N set, so the handler can tell which side failed.
    if (value < 0 || value > bound) {
        cpu.flagN = value < 0;
        cpu.Exception(6, cpu.pc, -1);
        cpu.instructionCycles += times::kChkTrap;
    }
}

void MoveFromSr(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    cpu.WriteOperand(operand, SizeWord, cpu.StatusRegister());
    cpu.instructionCycles += times::MoveFromSr(EaClassOfOp(op));
}

void MoveToCcr(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    const uint32_t v = cpu.ReadOperand(operand, SizeWord);
    // The operand is a word, but only its low five bits reach the flags; the system byte stays.
    cpu.SetSR(uint16_t((cpu.StatusRegister() & 0xFF00) | (v & 0x1F)));
    cpu.instructionCycles += times::MoveToSr(EaClassOfOp(op));
}

void MoveToSr(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    // The operand is read, and any step of its address register made, before SetSR can change the
    // mode. MOVE (A7)+,SR therefore pops from the stack in use when it began.
    const uint32_t v = cpu.ReadOperand(operand, SizeWord);
    cpu.SetSR(uint16_t(v & kSrImplemented));
    cpu.instructionCycles += times::MoveToSr(EaClassOfOp(op));
}

void Nbcd(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeByte);
    const uint8_t v = uint8_t(cpu.ReadOperand(operand, SizeByte));
    // Passing 0 as the destination makes this decimal zero minus the operand.
    cpu.WriteOperand(operand, SizeByte, cpu.BcdArith(false, v, 0));
    cpu.instructionCycles += times::Nbcd(EaClassOfOp(op));
}

void Swap(M68KContext& cpu, uint16_t op) {
    uint32_t& reg = cpu.d[RegY(op)];
    // Exchanges the halves, 0x12345678 becoming 0x56781234, and the flags then cover all 32 bits.
    reg = (reg >> 16) | (reg << 16);
    cpu.LogicFlags(reg, SizeLong);
    cpu.instructionCycles += times::kSwap;
}

void Ext(M68KContext& cpu, uint16_t op) {
    uint32_t& reg = cpu.d[RegY(op)];
    // Here the size field 2 means byte to word, which keeps the upper half: 0x12340080 becomes
    // 0x1234FF80. Otherwise a word is widened to a long, 0x00008000 becoming 0xFFFF8000.
    if (Size(op) == 2) {
        reg = (reg & 0xFFFF0000u) | (SignExtend8(reg) & 0xFFFF);
        cpu.LogicFlags(reg, SizeWord);
    } else {
        reg = SignExtend16(reg);
        cpu.LogicFlags(reg, SizeLong);
    }
    cpu.instructionCycles += times::kExt;
}

void Tas(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeByte);
    const uint32_t v = cpu.ReadOperand(operand, SizeByte);
    // The flags describe the byte before bit 7 is set, so a program sees whether it was free: 0x00
    // gives Z and stores 0x80, and a second TAS then finds N.
    cpu.LogicFlags(v, SizeByte);
    cpu.WriteOperand(operand, SizeByte, v | 0x80);
    cpu.instructionCycles += times::Tas(EaClassOfOp(op));
}

}  // namespace quillmar::ops
