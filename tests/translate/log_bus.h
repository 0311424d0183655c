#pragma once
// A 68000 bus for translated-code tests: the images and work RAM of ImageBus,
// plain RAM at 0x100000-0x10FFFF reached through the bus (for stacks that
// translated code must push through the bus, where the native call depth of
// every write is watched), and everything else an I/O space that logs every access (direction, address,
// size, value, cycle) and answers reads with values scripted from the
// address and the number of reads so far.
#include <cstdint>
#include <map>
#include <vector>

#include "core/m68k/m68k_context.h"
#include "tests/translate/image_bus.h"

namespace translate_test {

struct Access {
    bool write;
    uint32_t address;
    uint8_t size;  // bytes
    uint32_t value;
    uint64_t cycle;
    bool operator==(const Access&) const = default;
};

class LogBus : public ImageBus {
public:
    static constexpr uint32_t kBusRam = 0x100000;
    std::vector<uint8_t> busRam = std::vector<uint8_t>(0x10000, 0);
    std::map<uint32_t, uint16_t> fixedReads;  // I/O addresses that always read this value
    std::vector<Access> log;
    uint32_t maxCallDepth = 0;  // the deepest native nesting seen at a write to bus RAM or an I/O access
    uint64_t reads = 0;
    std::vector<uint8_t>* fetched = nullptr;  // when set: 1 for every program word fetched

    // Takes the images and points the context here; registers are the caller's.
    void Attach(quillmar::M68KContext& context, const std::vector<uint8_t>& data, const std::vector<uint8_t>& code) {
        program = data;
        opcodes = code;
        PointAt(context);
    }

    static bool InBusRam(uint32_t a) { return a >= kBusRam && a < kBusRam + 0x10000; }

    uint8_t Read8(uint32_t a) override {
        if (InWork(a)) return WorkByte(a);
        if (InBusRam(a)) return busRam[a - kBusRam];
        if (a < program.size()) return program[a];
        return uint8_t(Io(false, a, 1, 0));
    }
    uint16_t Read16(uint32_t a) override {
        if (InWork(a)) return WorkWord(a);
        if (InBusRam(a)) return uint16_t(busRam[a - kBusRam] << 8 | busRam[a + 1 - kBusRam]);
        if (a < program.size()) return uint16_t(program[a] << 8 | program[a + 1]);
        return uint16_t(Io(false, a, 2, 0));
    }
    void Write8(uint32_t a, uint8_t v) override {
        if (InWork(a)) {
            PutWorkByte(a, v);
        } else if (InBusRam(a)) {
            Watch();
            busRam[a - kBusRam] = v;
        } else {
            Io(true, a, 1, v);
        }
    }
    void Write16(uint32_t a, uint16_t v) override {
        if (InWork(a)) {
            PutWorkWord(a, v);
        } else if (InBusRam(a)) {
            Watch();
            busRam[a - kBusRam] = uint8_t(v >> 8);
            busRam[a + 1 - kBusRam] = uint8_t(v);
        } else {
            Io(true, a, 2, v);
        }
    }
    uint16_t Fetch16(uint32_t a) override {
        if (fetched != nullptr && a / 2 < fetched->size()) (*fetched)[a / 2] = 1;
        if (a < opcodes.size()) return uint16_t(opcodes[a] << 8 | opcodes[a + 1]);
        return Read16(a);
    }

private:
    void Watch() {
        if (cpu->callDepth > maxCallDepth) maxCallDepth = cpu->callDepth;
    }
    uint32_t Io(bool write, uint32_t a, uint8_t size, uint32_t value) {
        Watch();
        if (!write) {
            auto fixed = fixedReads.find(a & ~1u);
            if (fixed != fixedReads.end()) {
                value = size == 2 ? fixed->second : (a & 1) ? (fixed->second & 0xFF) : (fixed->second >> 8);
            } else {
                value = uint32_t((a * 2654435761u + ++reads * 40503u) >> 11) & (size == 2 ? 0xFFFF : 0xFF);
            }
        }
        log.push_back({write, a, size, value, cpu->cycles});
        return value;
    }
};

}  // namespace translate_test
