// The Asia set's build values. Its file list is a placeholder (see game_set_lists.h).
#include "core/romset/game_set_lists.h"
#include "core/romset/set_profile.h"
#include "generated/set_translations.h"

namespace quillmar {
namespace {

constexpr SetProfile kTolvek{
    "tolvek",
    "tolvek.key",
    game_sets::kTolvekFiles.programList,
    game_sets::kGraphics,
    game_sets::kZ80,
    game_sets::kQSound,
    game_sets::kTolvekFiles.keyList,
    "tolvek-launcher",
    "game.tolvek",
    "\n\nStart the game with its launcher (tolvek-launcher), which passes it your ROM set.",
    nullptr,  // the set's sound program identification is not known to this build
    ProgramCipher::Board,
    &kTranslation_tolvek,
    "tolvek",
    true,  // see game_set_lists.h
};

}  // namespace

const SetProfile& TolvekProfile() { return kTolvek; }

}  // namespace quillmar
