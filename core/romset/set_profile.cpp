#include "core/romset/set_profile.h"

namespace quillmar {
namespace {

// The file names and CRC-32s below stand in for those of the user's ROM set:
// each CRC is the crc32 of its own file name, so no real file matches them.
// Replace them with the set's own values when the build is made for it.
constexpr const char* kGraphics =
    "tolvek.g1:27a4e2a2 tolvek.g2:beadb318 tolvek.g3:c9aa838e tolvek.g4:57ce162d "
    "tolvek.g5:20c926bb tolvek.g6:b9c07701 tolvek.g7:cec74797 tolvek.g8:5e785a06";
constexpr const char* kZ80 = "tolvek.z1:d8c88ebe tolvek.z2:41c1df04";
constexpr const char* kQSound = "tolvek.q1:3b3c5775 tolvek.q2:a23506cf";

constexpr SetProfile kTolvek{
    "tolvek",
    "tolvek.key",
    "tolvek.p1:22276634 tolvek.p2:bb2e378e tolvek.p3:cc290718 tolvek.p4:524d92bb tolvek.p5:254aa22d "
    "tolvek.p6:bc43f397",
    kGraphics,
    kZ80,
    kQSound,
    "tolvek.key:14e92107",
    "tolvek-launcher",
    "game.tolvek",
    "\n\nStart the game with its launcher (tolvek-launcher), which passes it your ROM set.",
    nullptr,  // the set's sound program identification is not known to this build
    ProgramCipher::Board,
    &kNoTranslation,
    "tolvek",
};

constexpr SetProfile kTolvekb{
    "tolvekb",
    "tolvekb.key",
    "tolvekb.p1:fcc8a61f tolvekb.p2:65c1f7a5 tolvekb.p3:12c6c733 tolvekb.p4:8ca25290 tolvekb.p5:fba56206 "
    "tolvekb.p6:62ac33bc",
    kGraphics,
    kZ80,
    kQSound,
    "tolvekb.key:b88b3787",
    "tolvekb-launcher",
    "game.tolvekb",
    "\n\nStart the game with its launcher (tolvekb-launcher), which passes it your ROM set.",
    nullptr,
    ProgramCipher::Board,
    &kNoTranslation,
    "tolvekb",
};

}  // namespace

const SetProfile& TolvekProfile() { return kTolvek; }
const SetProfile& TolvekbProfile() { return kTolvekb; }

}  // namespace quillmar
