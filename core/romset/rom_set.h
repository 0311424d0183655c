#pragma once
// The regions of a loaded ROM set. The front end owns it; the Machine reads it
// in place, so it must not change while a Machine points at it.
#include <cstdint>
#include <vector>

namespace quillmar {

struct RomSet {
    std::vector<uint8_t> program;   // 68000 program, words high byte first
    std::vector<uint8_t> opcodes;   // deciphered opcode image, same size as program
    std::vector<uint8_t> graphics;  // in the renderer's order
    std::vector<uint8_t> z80;       // Z80 sound program
    std::vector<uint8_t> qsound;    // QSound samples, byte pairs swapped from the files
    uint32_t key[2] = {0, 0};       // the two key words of the key file
    uint32_t cipherEnd = 0;         // end of the enciphered program range, in bytes
};

}  // namespace quillmar
