#pragma once
// The Z80 sound program's translation, stage by stage: decode, divide, check,
// emit. Its routines and block rows go into source files beside the 68000
// program's; the translation's descriptor points its Z80 spans at the rows.
#include <cstdint>
#include <string>
#include <vector>

namespace pellast {

struct Z80Output {
    std::string space;                  // the routines' namespace, inside quillmar (empty: no routines)
    std::string declarations;           // one line a routine
    std::vector<std::string> routines;  // each routine's code, in entry order
    std::string tables;                 // the rows, inside namespace quillmar
    std::string division;               // the division as text, for the dump
    uint64_t rows = 0;                  // Z80 block rows (entries and ranges alike)
};

// The translation's sound files: with one shard, NAME_sound.cpp alone; with
// more, NAME_sound.cpp holds the rows and NAME_sound_00.cpp ... the routines in
// entry order (a 2.5 MB file was the longest compile of a build). Every file
// declares every routine: the rows name them all.
std::vector<std::string> Z80Files(const Z80Output& z80, int shards);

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
