#pragma once
// Input movies: a text file of the frames at which the players' input words
// change. "#" lines are comments; every other line is "frame p1 p2", the
// frame in decimal and the two 16-bit words in hexadecimal.
#include <cstdint>
#include <map>
#include <string>

namespace port {

// The two players' 16-bit input words of one frame, player 1 first.
struct InputPair {
    uint16_t player1 = 0;
    uint16_t player2 = 0;
    bool operator==(const InputPair&) const = default;
};

// Frame number (frames run before the one it applies to) to the words.
using InputTable = std::map<uint64_t, InputPair>;

inline constexpr char kMovieHeader[] = "# quillmar input movie: frame player1 player2 (pressed bits, hex)";

// False only when the file cannot be read. Lines that do not give all three
// numbers are skipped; the words keep their low 16 bits; a frame given twice
// takes its later line.
bool ReadMovie(InputTable& table, const std::string& path);

// The header line, then "%llu %04x %04x" per entry in frame order. False with
// "cannot write <path>" on standard error when the file cannot be written.
bool WriteMovie(const std::string& path, const InputTable& table);

}  // namespace port
