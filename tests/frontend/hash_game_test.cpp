// --hash-game exists to compare the two sound sides: the same run with the
// driver and with the Z80 program must log the same hashes, frame for frame,
// over the sound side's start-up and its first commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/frontend/game_process.h"
#include "tests/testset/test_set.h"

namespace {
namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(HashGame, DriverAndZ80RunsLogTheSameHashes) {
    const fs::path dir = fs::path(::testing::TempDir()) / "hash_game";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    std::string logs[2];
    const char* sides[2] = {"driver", "z80"};
    for (int i = 0; i < 2; ++i) {
        const fs::path log = dir / (std::string(sides[i]) + ".log");
        port::test::ProcessResult r =
            port::test::RunProgram(GAME_PROGRAM,
                                   {"--rom", quillmar::TestSetZip(), "--headless", "--frames", "300", "--sound",
                                    sides[i], "--hash-game", "--hash-log", log.string()},
                                   {});
        ASSERT_EQ(r.exitCode, 0) << sides[i] << ": " << r.err;
        logs[i] = Text(log);
    }
    ASSERT_EQ(std::count(logs[0].begin(), logs[0].end(), '\n'), 300);
    // The first line that differs, if any.
    size_t at = 0;
    while (at < logs[0].size() && at < logs[1].size() && logs[0][at] == logs[1][at]) ++at;
    const size_t line = logs[0].rfind('\n', at) == std::string::npos ? 0 : logs[0].rfind('\n', at) + 1;
    EXPECT_EQ(logs[0], logs[1]) << "first differs: " << logs[0].substr(line, logs[0].find('\n', line) - line);
    fs::remove_all(dir, ignored);
}

}  // namespace
