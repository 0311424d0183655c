// The port's tests run it over the synthetic set, as the third program does.
#include "port/settings/game_profile.h"
#include "tests/testset/test_set.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TestSetProfile(); }
