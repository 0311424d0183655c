#pragma once
// Stage 0: the program to translate. The opcode image is what the processor
// fetches (program space, deciphered); the data image what it reads as data.
#include <cstdint>
#include <string>
#include <vector>

namespace pellast {

struct ProgramImage {
    std::vector<uint8_t> opcodes;  // program space
    std::vector<uint8_t> program;  // data space (the same bytes for a raw image)
    std::vector<uint8_t> z80;      // the Z80 sound program's fixed ROM (empty: none)

    uint32_t Size() const { return uint32_t(opcodes.size()); }
    // The big-endian word at an even address inside the image.
    bool Word(uint32_t address, uint16_t& word) const {
        if ((address & 1) != 0 || uint64_t(address) + 2 > opcodes.size()) return false;
        word = uint16_t(opcodes[address] << 8 | opcodes[address + 1]);
        return true;
    }
    // The initial PC of the reset vector (read in program space, as the reset does).
    bool ResetPc(uint32_t& pc) const;
};

// A raw image: one file serves as both images.
bool LoadRawImage(const std::string& path, ProgramImage& image, std::string& message);

// A ROM set (folder or zip) loaded through the core's loader under a profile
// named "tolvek" or "tolvekb".
bool LoadSetImage(const std::string& path, const std::string& profile, ProgramImage& image, std::string& message);

}  // namespace pellast
