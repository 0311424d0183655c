#pragma once
// The entries file for the translator: the program places that the run reached
// through computed jumps with no translated routine, one hexadecimal address a
// line under a header line, sorted and without repeats.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace port {

inline constexpr char kEntriesHeader[] =
    "# Places the game's code was seen to reach in ways the translator cannot follow";

// The addresses of an entries file's text. Lines that begin with "#", and
// lines without a hexadecimal digit at their start, are skipped.
std::set<uint32_t> ParseEntries(const std::vector<uint8_t>& bytes);

// Adds the run's addresses to the file at path (digits: 6 for the 68000, 4 for
// the Z80). Rewrites the file, and says "entries: N new (T in PATH)", when an
// address was new or the set is empty. A file that exists but does not begin
// with our header is someone else's: it is left alone, with a line saying so.
// False when the file could not be read or written (reported on standard error).
bool MergeEntries(const std::string& path, const std::vector<uint32_t>& addresses, int digits);

}  // namespace port
