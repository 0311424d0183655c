#pragma once
// A 68000 bus for comparing executors: the images and work RAM of ImageBus,
// and an I/O window whose accesses are logged with their cycle stamps and
// whose reads answer scripted values that depend only on the address and the
// order of reads.
// A snapshot of the context is taken when the processor fetches the opcode at
// one of the stop addresses.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/m68k/m68k_context.h"
#include "tests/translate/image_bus.h"

namespace translate_test {

struct IoAccess {
    char kind;  // 'r' or 'w'
    uint8_t size;
    uint32_t address;
    uint32_t value;
    uint64_t cycles;
    bool operator==(const IoAccess&) const = default;
};

// What a comparison looks at, taken at the moment a stop address is fetched.
struct Snapshot {
    uint32_t d[8], a[8], otherSp, pc;
    uint8_t flags[5], supervisor, mask;
    uint64_t cycles;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot(const quillmar::M68KContext& c) {
    Snapshot s{};
    std::memcpy(s.d, c.d, sizeof s.d);
    std::memcpy(s.a, c.a, sizeof s.a);
    s.otherSp = c.otherSp;
    s.pc = c.pc;
    s.flags[0] = c.flagC;
    s.flags[1] = c.flagV;
    s.flags[2] = c.flagZ;
    s.flags[3] = c.flagN;
    s.flags[4] = c.flagX;
    s.supervisor = c.supervisor;
    s.mask = c.interruptMask;
    s.cycles = c.cycles;
    return s;
}

class LoggingBus : public ImageBus {
public:
    static constexpr uint32_t kIoLow = 0x800000;
    static constexpr uint32_t kIoHigh = 0x801000;  // exclusive

    std::vector<IoAccess> log;
    uint32_t stopAddresses[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    bool stopped = false;
    Snapshot snapshot{};
    uint64_t waitTotalAtStop = 0;
    uint32_t reads = 0;

    // Points the context at this bus's memories; the caller sets registers.
    void Attach(quillmar::M68KContext& c) {
        PointAt(c);
        log.clear();
        stopped = false;
        reads = 0;
    }

    uint8_t Read8(uint32_t a) override {
        if (InWork(a)) return WorkByte(a);
        if (a < program.size()) return program[a];
        const uint8_t v = uint8_t(Scripted(a));
        Log('r', 1, a, v);
        return v;
    }
    uint16_t Read16(uint32_t a) override {
        if (InWork(a)) return WorkWord(a);
        if (a + 1 < program.size()) return uint16_t(program[a] << 8 | program[a + 1]);
        const uint16_t v = uint16_t(Scripted(a));
        Log('r', 2, a, v);
        return v;
    }
    void Write8(uint32_t a, uint8_t v) override {
        if (InWork(a))
            PutWorkByte(a, v);
        else
            Log('w', 1, a, v);
    }
    void Write16(uint32_t a, uint16_t v) override {
        if (InWork(a))
            PutWorkWord(a, v);
        else
            Log('w', 2, a, v);
    }
    uint16_t Fetch16(uint32_t a) override {
        if (!stopped && (a == stopAddresses[0] || a == stopAddresses[1])) {
            stopped = true;
            snapshot = TakeSnapshot(*cpu);
            waitTotalAtStop = cpu->waitTotal;
        }
        if (a + 1 < opcodes.size()) return uint16_t(opcodes[a] << 8 | opcodes[a + 1]);
        const uint16_t v = uint16_t(Scripted(a));
        Log('f', 2, a, v);
        return v;
    }
    // Loads an image as both the program and the opcodes, attaches the
    // context and resets it, as the board starts a program.
    void StartFromReset(quillmar::M68KContext& c, const std::vector<uint8_t>& image, uint32_t waitStates) {
        program = image;
        opcodes = image;
        Attach(c);
        c.Reset();
        c.waitStates = waitStates;
    }

private:
    // Depends on the address and on how many reads came before, nothing else.
    uint32_t Scripted(uint32_t a) {
        uint32_t h = a * 0x9E3779B1u ^ (++reads) * 0x85EBCA77u;
        h ^= h >> 15;
        return h * 0x2C1B3C6Du >> 8;
    }
    void Log(char kind, uint8_t size, uint32_t a, uint32_t v) { log.push_back({kind, size, a, v, cpu->cycles}); }
};

}  // namespace translate_test
