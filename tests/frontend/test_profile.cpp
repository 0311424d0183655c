/*
 * Supplies the profile the tests run under, through one shared pointer that an override sets and
 * later puts back.
 */
#include "tests/frontend/test_profile.h"

#include "port/settings/game_profile.h"
#include "tests/testset/test_set.h"

namespace {
const quillmar::SetProfile* current = nullptr;
}

const quillmar::SetProfile& port::GameProfile() { return current ? *current : quillmar::TestSetProfile(); }

namespace port::test {

// Keeps only the address, so the profile must outlive the override, and nested overrides must end
// in reverse order.
ProfileOverride::ProfileOverride(const quillmar::SetProfile& profile) : previous_(current) { current = &profile; }
ProfileOverride::~ProfileOverride() { current = previous_; }

}  // namespace port::test
