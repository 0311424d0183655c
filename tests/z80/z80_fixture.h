#pragma once
// A Z80 on 64 KB of RAM, reset, with a program loaded at an address.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/z80/z80_context.h"
#include "sound/z80/z80_flat_bus.h"

namespace quillmar::testing {

class Z80Test : public ::testing::Test {
protected:
    Z80FlatBus bus;
    Z80Context z;

    void SetUp() override {
        z.bus = &bus;
        z.Reset();
    }
    void Load(uint16_t address, const std::vector<uint8_t>& bytes) { bus.Load(address, bytes); }
    uint16_t Peek16(uint16_t address) const {
        return uint16_t(bus.memory[address] | bus.memory[uint16_t(address + 1)] << 8);
    }
    // Interprets exactly one instruction as the run loop does.
    void Step() { RunZ80(z, z.cycles + 1, RunMode::Interp); }
};

}  // namespace quillmar::testing
