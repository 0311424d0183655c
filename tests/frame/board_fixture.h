/*
 * Loads an assembled 68000 program, and a Z80 one if given, into a ROM set and builds a machine
 * from it. Calling Spy() swaps the processor's bus for one that forwards every access to the
 * machine and logs interrupt acknowledges on the way. Interrupts taken before that call are not in
 * the log.
 */
#pragma once
// A board over an assembled test program, and a spy between the 68000 and the
// board that notes every interrupt the processor takes: when, on which line,
// at which level.
#include <memory>
#include <vector>

#include "core/machine/machine.h"
#include "tests/frame/test_program.h"

namespace frame_test {

struct TakenInterrupt {
    uint64_t cycle;
    int32_t scanline;
    uint8_t level;
    bool operator==(const TakenInterrupt&) const = default;
};

class InterruptSpy : public quillmar::M68KBus {
public:
    explicit InterruptSpy(quillmar::Machine& board) : board_(board) {}
    std::vector<TakenInterrupt> taken;

    uint8_t Read8(uint32_t a) override { return board_.Read8(a); }
    uint16_t Read16(uint32_t a) override { return board_.Read16(a); }
    void Write8(uint32_t a, uint8_t v) override { board_.Write8(a, v); }
    void Write16(uint32_t a, uint16_t v) override { board_.Write16(a, v); }
    uint16_t Fetch16(uint32_t a) override { return board_.Fetch16(a); }
    void AcknowledgeInterrupt(uint8_t level) override {
        // Logged before forwarding, so the entry shows the state before the board's own
        // acknowledge runs; the level comes from pendingLevel, not the argument.
        taken.push_back({board_.m68k.cycles, board_.scanline, board_.m68k.pendingLevel});
        board_.AcknowledgeInterrupt(level);
    }

private:
    quillmar::Machine& board_;
};

struct Board {
    quillmar::RomSet set;
    std::unique_ptr<quillmar::Machine> machine;
    std::unique_ptr<InterruptSpy> spy;

    explicit Board(const char* program, const char* z80Program = nullptr) {
        set.program = LoadProgram(program);
        // Pads with 0xFF up to a multiple of 64 KB: 0x1234 bytes become 0x10000, while exactly
        // 0x10000 stays as it is.
        set.program.resize((set.program.size() + 0xFFFF) & ~size_t(0xFFFF), 0xFF);
        set.opcodes = set.program;
        if (z80Program) set.z80 = LoadProgram(z80Program);
        machine = std::make_unique<quillmar::Machine>(set);
    }
    quillmar::Machine& operator*() { return *machine; }
    quillmar::Machine* operator->() { return machine.get(); }

    // From here on every interrupt taken is noted.
    std::vector<TakenInterrupt>& Spy() {
        // Later calls keep the same spy, so the list goes on growing.
        if (!spy) {
            spy = std::make_unique<InterruptSpy>(*machine);
            machine->m68k.bus = spy.get();
        }
        return spy->taken;
    }
    // Big-endian, as the 68000 stores longs; offset + 3 must lie inside work RAM.
    uint32_t Work32(uint32_t offset) const {
        const auto& ram = machine->workRam;
        return uint32_t(ram[offset]) << 24 | uint32_t(ram[offset + 1]) << 16 | uint32_t(ram[offset + 2]) << 8 |
               ram[offset + 3];
    }
};

}  // namespace frame_test
