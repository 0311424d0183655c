#pragma once
// The Z80 sound program's translation, stage by stage: decode, divide, check,
// emit. Its routines and block rows go into one source file beside the 68000
// program's; the translation's descriptor points its Z80 spans at the rows.
#include <cstdint>
#include <string>
#include <vector>

namespace pellast {

struct Z80Output {
    std::string source;    // the file NAME_sound.cpp
    std::string division;  // the division as text, for the dump
    uint64_t rows = 0;     // Z80 block rows (entries and ranges alike)
};

// The names of the row arrays in namespace quillmar.
std::string Z80EntriesSymbol(const std::string& name);
std::string Z80RangesSymbol(const std::string& name);

// Entries file lines (hex addresses) that name decodable code in the image;
// the rest are dropped with a warning each.
std::vector<uint16_t> ParseZ80Entries(const std::string& text, const std::vector<uint8_t>& image,
                                      std::vector<std::string>& warnings);

// Translates the program (its first 32 KB) from the reset and interrupt
// vectors and the given entries. False, with the message, when the tables
// would break their rules. An empty image gives an empty translation.
bool TranslateZ80(const std::vector<uint8_t>& image, const std::vector<uint16_t>& entries, const std::string& name,
                  Z80Output& out, std::string& message);

}  // namespace pellast
