#pragma once
// A Z80 bus of 64 KB of plain RAM, for tests and the translator's timing runs:
// ports read 0xFF and ignore writes, there is no bank.
#include <cstdint>
#include <vector>

#include "sound/z80/z80_bus.h"

namespace quillmar {

class Z80FlatBus : public Z80Bus {
public:
    uint8_t memory[0x10000] = {};

    uint8_t Read(uint16_t address) override { return memory[address]; }
    void Write(uint16_t address, uint8_t value) override { memory[address] = value; }
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}
    bool IsBankSwitch(uint16_t) override { return false; }
    uint8_t Bank() override { return 0; }
    void SetBank(uint8_t) override {}

    void Load(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (size_t k = 0; k < bytes.size(); ++k) memory[uint16_t(address + k)] = bytes[k];
    }
};

}  // namespace quillmar
