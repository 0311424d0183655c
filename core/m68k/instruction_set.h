#pragma once
// What every one of the 65,536 opcodes means to the board's 68000, in one
// place: its family, whether the processor defines it (an encoding with an
// addressing mode its family does not allow takes the illegal-instruction
// exception), its base time, the flags it sets and reads, how it moves the
// flow of control and whether it may raise an exception. The interpreter's
// decode table and the translator both read it.
#include <cstdint>

#include "core/m68k/instruction_times.h"

namespace quillmar {

enum class M68KFamily : uint8_t {
    Illegal,                    // vector 4 at once
    IllegalAfterImmediateWord,  // SUBI, ADDI, CMPI to CCR or SR: the word is fetched first
    IllegalAfterOperand,        // immediate operation 111: immediate and destination fetched and read first
    LineA,                      // vector 10
    LineF,                      // vector 11
    Move,
    Movea,
    Moveq,
    AddSub,
    AddaSuba,
    AddxSubx,
    AddqSubq,
    Cmp,
    Cmpa,
    Cmpm,
    Eor,
    OrAnd,
    Immediate,
    ImmediateToStatus,
    NegxClrNegNot,
    Tst,
    Tas,
    Swap,
    Ext,
    Lea,
    Pea,
    Exg,
    Link,
    Unlk,
    MoveUsp,
    Chk,
    MoveFromSr,
    MoveToCcr,
    MoveToSr,
    Nbcd,
    AbcdSbcd,
    ShiftMemory,
    ShiftRegister,
    BitDynamic,
    BitStatic,
    Movep,
    Multiply,
    Divide,
    MovemToMemory,
    MovemFromMemory,
    Branch,
    Bsr,
    Dbcc,
    Scc,
    Jmp,
    Jsr,
    Rts,
    Rte,
    Rtr,
    Trap,
    Trapv,
    Reset,
    Stop,
    Nop,
};

// Where the instruction leaves the flow of control.
enum class M68KFlow : uint8_t {
    Next,  // the next instruction (an exception it may raise aside)
    Bcc,   // to its target when its condition holds (codes 2-15)
    Bra,
    Bsr,
    Dbcc,
    Jmp,  // to its effective address
    Jsr,
    Rts,
    Rte,
    Rtr,
    Trap,     // always through its vector
    SrWrite,  // writes the whole status register: mode and interrupt mask may change
    Stop,
    Raise,  // not run: its exception at once
};

// How the time beyond the base depends on what the instruction meets.
enum class M68KTiming : uint8_t {
    Fixed,
    Branch,       // base when not taken, other when taken
    Dbcc,         // base when the condition holds; times::kDbccLoops, kDbccExpired otherwise
    SccRegister,  // base when the condition fails, other when it holds
    PerShift,     // base + times::kShiftStep per step of the count
    PerBit,       // base + 2 per counted bit of the source (MULU, MULS)
    PerRegister,  // base + times::MovemPerRegister per register of the mask
    MayRaise,     // base, or other when the exception is raised
};

// Condition flag bits, in the order of the context's flag bytes.
inline constexpr uint8_t kFlagC = 1, kFlagV = 2, kFlagZ = 4, kFlagN = 8, kFlagX = 16;
inline constexpr uint8_t kFlagsNZVC = kFlagN | kFlagZ | kFlagV | kFlagC, kAllFlags = 31;

struct M68KInstruction {
    M68KFamily family = M68KFamily::Illegal;
    SizeIndex size = SizeByte;  // the operand size, where the instruction has one
    uint8_t eaClass = 0;        // the class of the effective address in bits 0-5
    uint8_t flagsSet = 0;       // flags written on every path that completes
    uint8_t flagsRead = 0;      // flags its result, condition or exception frame depends on
    M68KFlow flow = M68KFlow::Next;
    M68KTiming timing = M68KTiming::Fixed;
    bool mayRaise = false;   // may take an exception, whose frame holds the status register
    uint16_t time = 0;       // base time (the effective addresses included)
    uint16_t otherTime = 0;  // the other outcome's time (see M68KTiming)

    bool Legal() const {
        return family != M68KFamily::Illegal && family != M68KFamily::IllegalAfterImmediateWord &&
               family != M68KFamily::IllegalAfterOperand && family != M68KFamily::LineA && family != M68KFamily::LineF;
    }
};

// The description of one opcode; Describe is a table look-up.
M68KInstruction DescribeOpcode(uint16_t op);
const M68KInstruction& Describe(uint16_t op);

// The flags a Bcc, DBcc or Scc condition code reads.
constexpr uint8_t ConditionFlags(uint32_t cc) {
    switch (cc & 15) {
        case 0:
        case 1: return 0;
        case 2:
        case 3: return kFlagC | kFlagZ;
        case 4:
        case 5: return kFlagC;
        case 6:
        case 7: return kFlagZ;
        case 8:
        case 9: return kFlagV;
        case 10:
        case 11: return kFlagN;
        case 12:
        case 13: return kFlagN | kFlagV;
        default: return kFlagN | kFlagV | kFlagZ;
    }
}

}  // namespace quillmar
