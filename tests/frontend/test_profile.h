#pragma once
// The profile the front end's tests run under: the synthetic set's, or a
// variant a test puts in its place for as long as it lives.
#include "core/romset/set_profile.h"

namespace port::test {

class ProfileOverride {
public:
    explicit ProfileOverride(const quillmar::SetProfile& profile);
    ~ProfileOverride();
    ProfileOverride(const ProfileOverride&) = delete;
    ProfileOverride& operator=(const ProfileOverride&) = delete;

private:
    const quillmar::SetProfile* previous_;
};

}  // namespace port::test
