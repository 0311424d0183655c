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

// The lists of each set's own files; the translator loads a set from them too.
struct SetFiles {
    const char* setName;
    const char* programList;
    const char* keyList;
};
inline constexpr SetFiles kTolvekFiles{
    "tolvek",
    "tolvek.p1:22276634 tolvek.p2:bb2e378e tolvek.p3:cc290718 tolvek.p4:524d92bb tolvek.p5:254aa22d "
    "tolvek.p6:bc43f397",
    "tolvek.key:14e92107"};
inline constexpr SetFiles kTolvekbFiles{
    "tolvekb",
    "tolvekb.p1:fcc8a61f tolvekb.p2:65c1f7a5 tolvekb.p3:12c6c733 tolvekb.p4:8ca25290 tolvekb.p5:fba56206 "
    "tolvekb.p6:62ac33bc",
    "tolvekb.key:b88b3787"};

}  // namespace quillmar::game_sets
