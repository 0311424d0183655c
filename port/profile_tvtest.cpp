// The game program built over the synthetic test set: what runs without a ROM
// set of the game (scripts/run.sh with no arguments).
#include "port/game_main.h"
#include "port/game_profile.h"
#include "tests/testset/test_set.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TestSetProfile(); }

int main(int argc, char** argv) { return port::EntryPoint(argc, argv); }
