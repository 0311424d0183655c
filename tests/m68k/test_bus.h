#pragma once
// A flat 16 MB board for the 68000 tests. Program space and data space are two
// different images, so an access made in the wrong space reads the wrong value.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/m68k/m68k_interpreter.h"

namespace m68ktest {

struct TestBus final : quillmar::M68KBus {
    std::vector<uint8_t> data = std::vector<uint8_t>(1u << 24, 0);
    std::vector<uint8_t> program = std::vector<uint8_t>(1u << 24, 0);
    quillmar::M68KContext* cpu = nullptr;
    int acknowledged = 0;
    int lastAcknowledgedLevel = -1;

    uint8_t Read8(uint32_t address) override { return data[address]; }
    uint16_t Read16(uint32_t address) override { return uint16_t((data[address] << 8) | data[address + 1]); }
    void Write8(uint32_t address, uint8_t value) override { data[address] = value; }
    void Write16(uint32_t address, uint16_t value) override {
        data[address] = uint8_t(value >> 8);
        data[address + 1] = uint8_t(value);
    }
    uint16_t Fetch16(uint32_t address) override {
        return uint16_t((program[address] << 8) | program[address + 1]);
    }
    // Like the board: taking an interrupt clears every pending source.
    void AcknowledgeInterrupt(uint8_t level) override {
        ++acknowledged;
        lastAcknowledgedLevel = level;
        if (cpu) cpu->pendingLevel = 0;
    }

    static void PutWord(std::vector<uint8_t>& image, uint32_t address, uint16_t value) {
        image[address & 0xFFFFFF] = uint8_t(value >> 8);
        image[(address + 1) & 0xFFFFFF] = uint8_t(value);
    }
    static void PutLong(std::vector<uint8_t>& image, uint32_t address, uint32_t value) {
        PutWord(image, address, uint16_t(value >> 16));
        PutWord(image, address + 2, uint16_t(value));
    }
    uint16_t DataWord(uint32_t address) const { return uint16_t((data[address] << 8) | data[address + 1]); }
    uint32_t DataLong(uint32_t address) const { return (uint32_t(DataWord(address)) << 16) | DataWord(address + 2); }
};

// A context on the test bus: supervisor mode, mask 7, stack in "work RAM".
struct TestCpu {
    TestBus bus;
    quillmar::M68KContext cpu;

    TestCpu() {
        bus.cpu = &cpu;
        cpu.bus = &bus;
        cpu.supervisor = 1;
        cpu.interruptMask = 7;
        cpu.a[7] = 0xFF8000;
        cpu.otherSp = 0xFF4000;
        // Distinct handlers for every vector, in the data image.
        for (uint32_t v = 0; v < 256; ++v) TestBus::PutLong(bus.data, v * 4, 0x100000 + v * 0x10);
    }
    // Instruction words go to program space only.
    void Code(uint32_t at, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            TestBus::PutWord(bus.program, at, w);
            at += 2;
        }
    }
    uint32_t Run(uint32_t at) { return quillmar::InterpretOne(&cpu, at); }
    static uint32_t Handler(uint32_t vector) { return 0x100000 + vector * 0x10; }
};

}  // namespace m68ktest
