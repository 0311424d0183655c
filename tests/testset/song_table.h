#pragma once
// Where the synthetic set keeps its song table's entries in the Z80 region,
// and the two songs of it that its 68000 program starts: its first command
// (0x0101) and its third (0x0303) are song numbers, so the custom soundtrack
// runs end to end.
#include <cstdint>

namespace quillmar::test {

inline constexpr uint32_t kTestSetSongTable = 0x6005;
inline constexpr uint32_t kTestSetSongCount = 0x304;
inline constexpr uint16_t kTestSetFirstSong = 0x101;
inline constexpr uint16_t kTestSetSecondSong = 0x303;

}  // namespace quillmar::test
