#pragma once
// The manifest lists both game sets share.
//
// The file names and CRC-32s below stand in for those of the user's ROM set:
// each CRC is the crc32 of its own file name, so no real file matches them.
// Replace them with the set's own values when the build is made for it.
namespace quillmar::game_sets {

inline constexpr const char* kGraphics =
    "tolvek.g1:27a4e2a2 tolvek.g2:beadb318 tolvek.g3:c9aa838e tolvek.g4:57ce162d "
    "tolvek.g5:20c926bb tolvek.g6:b9c07701 tolvek.g7:cec74797 tolvek.g8:5e785a06";
inline constexpr const char* kZ80 = "tolvek.z1:d8c88ebe tolvek.z2:41c1df04";
inline constexpr const char* kQSound = "tolvek.q1:3b3c5775 tolvek.q2:a23506cf";

}  // namespace quillmar::game_sets
