// The Brazil set's build values. Its file list is a placeholder (see game_set_lists.h).
#include "core/romset/game_set_lists.h"
#include "core/romset/set_profile.h"
#include "generated/set_translations.h"

namespace quillmar {
namespace {

constexpr SetProfile kTolvekb{
    "tolvekb",
    "tolvekb.key",
    "tolvekb.p1:fcc8a61f tolvekb.p2:65c1f7a5 tolvekb.p3:12c6c733 tolvekb.p4:8ca25290 tolvekb.p5:fba56206 "
    "tolvekb.p6:62ac33bc",
    game_sets::kGraphics,
    game_sets::kZ80,
    game_sets::kQSound,
    "tolvekb.key:b88b3787",
    "tolvekb-launcher",
    "game.tolvekb",
    "\n\nStart the game with its launcher (tolvekb-launcher), which passes it your ROM set.",
    nullptr,
    ProgramCipher::Board,
    &kTranslation_tolvekb,
    "tolvekb",
};

}  // namespace

const SetProfile& TolvekbProfile() { return kTolvekb; }

}  // namespace quillmar
