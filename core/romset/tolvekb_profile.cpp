// The Brazil set's build values. Its file list is a placeholder (see game_set_lists.h).
#include "core/romset/game_set_lists.h"
#include "core/romset/set_profile.h"
#include "generated/set_translations.h"

namespace quillmar {
namespace {

constexpr SetProfile kTolvekb{
    "tolvekb",
    "tolvekb.key",
    game_sets::kTolvekbFiles.programList,
    game_sets::kGraphics,
    game_sets::kZ80,
    game_sets::kQSound,
    game_sets::kTolvekbFiles.keyList,
    "tolvekb-launcher",
    "game.tolvekb",
    "\n\nStart the game with its launcher (tolvekb-launcher), which passes it your ROM set.",
    nullptr,
    ProgramCipher::Board,
    &kTranslation_tolvekb,
    "tolvekb",
    true,  // see game_set_lists.h
};

}  // namespace

const SetProfile& TolvekbProfile() { return kTolvekb; }

}  // namespace quillmar
