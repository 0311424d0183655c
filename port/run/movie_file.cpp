#include "port/run/movie_file.h"

#include <cstdio>
#include <vector>

#include "core/base/files.h"
#include "port/run/write_or_say.h"
#include "port/settings/text_lines.h"

namespace port {

namespace {

// Lines were read with a 256-byte buffer, so a longer data line is taken as
// pieces of 255 characters, each a line of its own.
constexpr size_t kPieceLength = 255;

bool ParseMovieLine(const char* p, const char* end, uint64_t& frame, uint32_t& word1, uint32_t& word2) {
    return ParseDecimal(p, end, frame) && ParseHex(p, end, word1) && ParseHex(p, end, word2);
}

}  // namespace

bool ReadMovie(InputTable& table, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!quillmar::ReadFile(path, bytes)) return false;
    ForEachLine(bytes, [&](const char* line, const char* end) {
        // A comment is one line however long it is.
        if (line < end && *line == '#') return;
        for (const char* piece = line; piece < end || piece == line; piece += kPieceLength) {
            const char* pieceEnd = end - piece > ptrdiff_t(kPieceLength) ? piece + kPieceLength : end;
            uint64_t frame = 0;
            uint32_t word1 = 0, word2 = 0;
            const char* p = piece;
            if (ParseMovieLine(p, pieceEnd, frame, word1, word2))
                table[frame] = InputPair{uint16_t(word1), uint16_t(word2)};
            if (pieceEnd == end) break;
        }
    });
    return true;
}

bool WriteMovie(const std::string& path, const InputTable& table) {
    std::string text = std::string(kMovieHeader) + "\n";
    char line[64];
    for (const auto& [frame, words] : table) {
        std::snprintf(line, sizeof line, "%llu %04x %04x\n", static_cast<unsigned long long>(frame),
                      unsigned(words.player1), unsigned(words.player2));
        text += line;
    }
    return WriteFileOrSay(path, text.data(), text.size());
}

}  // namespace port
