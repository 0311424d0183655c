/*
 * Gives Z80 code a bus without banking and keeps the evidence: a test loads bytes, runs them, then
 * inspects memory and the port log, which is in order of access.
 */
#pragma once
// A Z80 bus of 64 KB of plain RAM with logged port traffic, for tests.
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/z80/z80_bus.h"

namespace quillmar::testing {

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
};

class FlatBus : public Z80Bus {
public:
    uint8_t memory[0x10000] = {};
    std::vector<PortAccess> ports;
    // Every port reads as this value until a test changes it.
    uint8_t inValue = 0xFF;

    uint8_t Read(uint16_t address) override { return memory[address]; }
    void Write(uint16_t address, uint8_t value) override { memory[address] = value; }
    uint8_t In(uint16_t port) override {
        ports.push_back({port, inValue, false});
        return inValue;
    }
    void Out(uint16_t port, uint8_t value) override { ports.push_back({port, value, true}); }
    bool IsBankSwitch(uint16_t) override { return false; }
    uint8_t Bank() override { return 0; }
    void SetBank(uint8_t) override {}

    void Load(uint16_t address, const std::vector<uint8_t>& bytes) {
        // The cast wraps at 64 KB: two bytes loaded at 0xFFFF land at 0xFFFF and 0x0000.
        for (size_t k = 0; k < bytes.size(); ++k) memory[uint16_t(address + k)] = bytes[k];
    }
};

}  // namespace quillmar::testing
