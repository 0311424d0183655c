#pragma once
// A board over a ROM set made in memory: a 68000 program assembled at build
// time in the program region (and as its own deciphered image), a small Z80
// region with a song table, and no graphics or samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/m68k/m68k_interpreter.h"
#include "core/machine/machine.h"

namespace board_test {

using namespace quillmar;

inline constexpr uint32_t kDoneMarker = 0xD0E5;
inline constexpr uint32_t kSongTableOffset = 0x100;

inline std::vector<uint8_t> LoadProgram(const char* name) {
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string path = std::string(BOARD_PROGRAM_DIR) + "/" + name;
    EXPECT_TRUE(ReadFile(path, bytes, &error)) << error;
    return bytes;
}

// Song-table entries 0-5 of the Z80 region: entries 2, 3 and 5 name songs
// (offsets to a 0 byte); 0 has offset 0, 1 points at a non-zero byte, 4 past the end.
inline std::vector<uint8_t> MakeSoundProgram() {
    std::vector<uint8_t> z80(0x400, 0x55);
    const uint32_t entries[6] = {0, 0x300, 0x200, 0x204, 0x400, 0x208};
    for (uint32_t i = 0; i < 6; ++i) {
        uint8_t* e = &z80[kSongTableOffset + 4 * i];
        e[0] = uint8_t(entries[i] >> 16);
        e[1] = uint8_t(entries[i] >> 8);
        e[2] = uint8_t(entries[i]);
        e[3] = 0xEE;
    }
    z80[0x200] = z80[0x204] = z80[0x208] = 0;
    return z80;
}

struct Board {
    RomSet set;
    std::unique_ptr<Machine> machine;

    explicit Board(const char* program = "board_eeprom.bin", size_t programSize = 0x8000) {
        set.program = LoadProgram(program);
        if (set.program.size() < programSize) set.program.resize(programSize, 0x4E);
        set.opcodes = set.program;
        set.z80 = MakeSoundProgram();
        machine = std::make_unique<Machine>(set);
    }
    Machine& m() { return *machine; }

    // Drives the interpreter until the program leaves its done marker.
    bool RunUntilDone(int maxInstructions = 200000) {
        for (int i = 0; i < maxInstructions; ++i) {
            if (machine->workRam[2] == (kDoneMarker >> 8) && machine->workRam[3] == (kDoneMarker & 0xFF)) return true;
            InterpretOne(&machine->m68k, machine->m68k.pc);
        }
        return false;
    }
};

}  // namespace board_test
