#pragma once
// The board's sound processor: its whole state, shared by the interpreter, the
// run loop and translated sound routines. Translated code relies on the field
// order and on the inline helpers below, so both are fixed.
#include <cstdint>
#include <vector>

#include "core/base/run_mode.h"
#include "core/base/state_stream.h"
#include "sound/z80/z80_bus.h"
#include "sound/z80/z80_register_ops.h"

namespace quillmar {

struct Z80BlockTable;

// Pairs, stack and flag arithmetic come from Z80RegisterOps (no data of its own).
struct Z80Context : Z80RegisterOps<Z80Context> {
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

    uint8_t& Reg(int code) { return regs[code]; }
    uint8_t Reg(int code) const { return regs[code]; }

    // Memory through the bus, byte by byte.
    uint8_t Read8(uint16_t address);
    void Write8(uint16_t address, uint8_t value);
    uint8_t FetchByte();  // the byte at PC, PC moved past it
    uint8_t FetchOpcode();
    uint16_t Fetch16();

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
