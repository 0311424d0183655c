// The game program built over the synthetic test set: what runs without a ROM
// set of the game (scripts/run.sh with no arguments).
#include "port/game_main.h"
#include "port/settings/feature_registry.h"
#include "port/settings/game_profile.h"
#include "tests/testset/song_table.h"
#include "tests/testset/test_set.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TestSetProfile(); }

int main(int argc, char** argv) {
    // The set's song table, so that the custom soundtrack has songs to replace.
    quillmar::FeatureRegistry& registry = quillmar::FeatureRegistry::Instance();
    registry.songTableOffset = quillmar::test::kTestSetSongTable;
    registry.songCount = quillmar::test::kTestSetSongCount;
    registry.songs = {{int16_t(quillmar::test::kTestSetFirstSong), "Title", "the set's first song", 0},
                      {int16_t(quillmar::test::kTestSetSecondSong), "Stage", "the set's second song", 1}};
    return port::EntryPoint(argc, argv);
}
