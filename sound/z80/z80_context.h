#pragma once
// The board's sound processor: its whole state, shared by the interpreter, the
// run loop and translated sound routines. Translated code relies on the field
// order and on the inline helpers below, so both are fixed.
#include <cstdint>
#include <vector>

#include "core/base/run_mode.h"
#include "core/base/state_stream.h"
#include "sound/z80/z80_bus.h"

namespace quillmar {

struct Z80BlockTable;

// Register codes of the instruction set, the index into Z80Context::regs.
enum Z80Reg : int { kRegB = 0, kRegC = 1, kRegD = 2, kRegE = 3, kRegH = 4, kRegL = 5, kRegA = 7 };

// Index choice: what HL means for one instruction.
enum Z80Index : int { kIndexHL = 0, kIndexIX = 1, kIndexIY = 2 };

struct Z80Context {
    uint8_t regs[8] = {};  // B C D E H L (code-6 slot) A
    uint8_t f = 0;
    uint8_t altRegs[8] = {};  // the alternate set, same order
    uint8_t altF = 0;
    uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    uint8_t i = 0;
    uint8_t r = 0;  // all eight bits count opcode fetches
    uint8_t iff1 = 0, iff2 = 0;
    uint8_t halted = 0;
    uint8_t im = 0;
    uint64_t cycles = 0;    // T-states since the Machine's reset: the sound side's clock
    uint64_t deadline = 0;  // translated routines stop at a block start once cycles reach it
    uint32_t depth = 0;     // native calls between translated routines
    Z80Bus* bus = nullptr;  // not owned
    uint8_t recordEntries = 0;
    std::vector<uint16_t> entries;  // computed-jump targets without a routine, for the translator
    uint64_t interpreted = 0;
    uint8_t irqLine = 0;  // raised by the Machine, lowered on acceptance
    uint8_t eiDelay = 0;  // the instruction after EI runs before any interrupt
    uint32_t instructionCycles = 0;
    uint8_t pcChanged = 0;  // the interpreted instruction jumped to a computed address

    // Memory and stack, through the bus, byte by byte.
    uint8_t Read8(uint16_t address);
    void Write8(uint16_t address, uint8_t value);
    uint16_t Read16(uint16_t address);
    void Write16(uint16_t address, uint16_t value);
    void Push(uint16_t value);
    uint16_t Pop();
    uint8_t FetchByte();  // the byte at PC, PC moved past it
    uint8_t FetchOpcode();
    uint16_t Fetch16();

    // Registers by instruction-set code, HL replaced by IX/IY per index choice.
    uint16_t GetPair(int code, int index) const;
    void SetPair(int code, int index, uint16_t value);
    uint8_t GetReg8(int code, int index) const;
    void SetReg8(int code, int index, uint8_t value);
    bool Condition(int code) const;

    // Arithmetic with the Z80's flags.
    void Alu8(int kind, uint8_t operand);
    void Add16(int target, uint16_t operand);
    void Adc16(uint16_t operand);
    void Sbc16(uint16_t operand);
    uint8_t Inc8(uint8_t value);
    uint8_t Dec8(uint8_t value);
    void Bit(int bit, uint8_t value, uint8_t source);
    uint8_t RotateShift(int kind, uint8_t value);
    void RotateA(int kind);
    bool BlockTransfer(int step, bool repeat);
    void ExAf();
    void Exx();

    // The interpreter: one instruction whose first byte was fetched already.
    void Execute(uint8_t opcode, int index);
    void ExecuteCB(int index);
    void ExecuteED();
    void ExecuteED(uint8_t op);  // the opcode after ED fetched already

    // Takes the raised interrupt unless IFF1 or the instruction after EI holds
    // it off; its T-states, 0 when none was taken. Inline: the run loop asks
    // before every run of instructions.
    uint32_t TakeInterrupt() { return irqLine && iff1 && !eiDelay ? AcceptInterrupt() : 0; }
    uint32_t AcceptInterrupt();
    void Reset();
    void Serialize(StateStream& stream);

    // A translated routine entered where it has no block: report and exit.
    [[noreturn]] void FailNoSoundBlock(uint16_t entry);
    // Keeps an address for --record-entries when it is fixed ROM with no routine.
    void RecordEntry(uint16_t address);

    uint16_t BC() const { return uint16_t(regs[kRegB] << 8 | regs[kRegC]); }
    uint16_t DE() const { return uint16_t(regs[kRegD] << 8 | regs[kRegE]); }
    uint16_t HL() const { return uint16_t(regs[kRegH] << 8 | regs[kRegL]); }
    void SetBC(uint16_t v) {
        regs[kRegB] = uint8_t(v >> 8);
        regs[kRegC] = uint8_t(v);
    }
    void SetDE(uint16_t v) {
        regs[kRegD] = uint8_t(v >> 8);
        regs[kRegE] = uint8_t(v);
    }
    void SetHL(uint16_t v) {
        regs[kRegH] = uint8_t(v >> 8);
        regs[kRegL] = uint8_t(v);
    }
};

// Section tag of the Z80's saved state.
inline constexpr uint32_t kZ80SectionTag = SectionTag("Z80 ");

// Runs the Z80 until its cycles reach the deadline (passing it by at most the
// last instruction or routine), over the active translation's block table.
void RunZ80(Z80Context& context, uint64_t deadline, RunMode mode);
// The same over a given table (tests bring their own).
void RunZ80(Z80Context& context, uint64_t deadline, RunMode mode, const Z80BlockTable& table);

}  // namespace quillmar

#include "sound/z80/z80_access.h"
#include "sound/z80/z80_alu.h"
