#pragma once
// The entries file that --record-entries writes: one hex address a line. It
// is user input: a line that is empty, has no hex address, names an odd
// address or one past the program, or where no instruction can be decoded is
// dropped with a warning (never read as address 0).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellast {

// A line of the file as a warning quotes it: at most `limit` bytes, control
// bytes written as \xNN so that a message cannot move the terminal's cursor.
std::string QuotedLine(const std::string& line, size_t limit = 40);

std::vector<uint32_t> ParseEntries(const std::string& text, uint32_t programSize,
                                   const std::function<bool(uint32_t)>& decodable, std::vector<std::string>& warnings);

}  // namespace pellast
