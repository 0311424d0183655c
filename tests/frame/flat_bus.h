#pragma once
// A plain 68000 bus for the run loop's tests: a megabyte of program and RAM
// from address 0, work RAM at 0xFF0000, nothing elsewhere. A test can watch
// opcode fetches to raise interrupts at exact places.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/m68k/m68k_context.h"

namespace frame_test {

class FlatBus : public quillmar::M68KBus {
public:
    static constexpr uint32_t kLowSize = 0x100000;
    std::vector<uint8_t> low = std::vector<uint8_t>(kLowSize, 0);
    std::vector<uint8_t> work = std::vector<uint8_t>(0x10000, 0);
    quillmar::M68KContext* cpu = nullptr;
    uint32_t raiseAt = 0xFFFFFFFF;  // opcode fetch at which pendingLevel becomes raiseLevel
    uint8_t raiseLevel = 7;
    int acknowledged = 0;

    // Loads the program at 0 over cleared memory, points the context here and resets it.
    void Attach(quillmar::M68KContext& context, const std::vector<uint8_t>& program) {
        low.assign(kLowSize, 0);
        work.assign(work.size(), 0);
        std::memcpy(low.data(), program.data(), program.size() < kLowSize ? program.size() : kLowSize);
        cpu = &context;
        context.bus = this;
        context.workRam = work.data();
        context.programRom = low.data();
        context.opcodes = low.data();
        context.programSize = kLowSize;
        context.Reset();
    }

    uint32_t Long(uint32_t address) { return uint32_t(Read16(address)) << 16 | Read16(address + 2); }

    uint8_t Read8(uint32_t a) override {
        if (a >= 0xFF0000) return work[a & 0xFFFF];
        return a < kLowSize ? low[a] : 0xFF;
    }
    uint16_t Read16(uint32_t a) override { return uint16_t(Read8(a) << 8 | Read8(a + 1)); }
    void Write8(uint32_t a, uint8_t v) override {
        if (a >= 0xFF0000) work[a & 0xFFFF] = v;
        else if (a < kLowSize) low[a] = v;
    }
    void Write16(uint32_t a, uint16_t v) override {
        Write8(a, uint8_t(v >> 8));
        Write8(a + 1, uint8_t(v));
    }
    uint16_t Fetch16(uint32_t a) override {
        if (a == raiseAt && cpu) {
            cpu->pendingLevel = raiseLevel;
            raiseAt = 0xFFFFFFFF;
        }
        return Read16(a);
    }
    void AcknowledgeInterrupt(uint8_t) override {
        ++acknowledged;
        cpu->pendingLevel = 0;
    }
};

}  // namespace frame_test
