// A 68000 bus for the benchmarks: a program image from 0 and 64 KB of work RAM
// at 0xFF0000, nothing else, so a benchmark measures the executor, not a map.
#pragma once

#include <cstdint>
#include <vector>

#include "core/m68k/m68k_bus.h"

namespace bench {

class FlatM68KBus final : public quillmar::M68KBus {
public:
    std::vector<uint8_t> rom;
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);

    uint8_t Read8(uint32_t a) override {
        if (a >= 0xFF0000) return ram[a & 0xFFFF];
        return a < rom.size() ? rom[a] : 0xFF;
    }
    uint16_t Read16(uint32_t a) override {
        if (a >= 0xFF0000) return uint16_t((ram[a & 0xFFFF] << 8) | ram[(a & 0xFFFF) + 1]);
        return a + 1 < rom.size() ? uint16_t((rom[a] << 8) | rom[a + 1]) : 0xFFFF;
    }
    void Write8(uint32_t a, uint8_t v) override {
        if (a >= 0xFF0000) ram[a & 0xFFFF] = v;
    }
    void Write16(uint32_t a, uint16_t v) override {
        if (a >= 0xFF0000) {
            ram[a & 0xFFFF] = uint8_t(v >> 8);
            ram[(a & 0xFFFF) + 1] = uint8_t(v);
        }
    }
    uint16_t Fetch16(uint32_t a) override { return Read16(a); }
    void AcknowledgeInterrupt(uint8_t) override {}

    uint32_t RamLong(uint32_t offset) const {
        return uint32_t(ram[offset]) << 24 | uint32_t(ram[offset + 1]) << 16 | uint32_t(ram[offset + 2]) << 8 |
               ram[offset + 3];
    }
};

}  // namespace bench
