/*
 * Loads the synthetic ROM set on the first call of TestSet and keeps it in a function-local
 * static, so the boards from NewBoard are all built over that one const set. The file helpers read
 * and write whole files at once.
 */
#pragma once
// The synthetic set loaded once per process, and boards built over it, for the
// tests that run frames through the front end's helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "core/romset/rom_loader.h"
#include "tests/romset/temp_dir.h"
#include "tests/testset/test_set.h"

namespace port_test {

using namespace quillmar;

inline const RomSet& TestSet() {
    static const RomSet set = [] {
        RomSet s;
        std::string message;
        // A fatal assertion cannot be used in a lambda that returns a value, so a failed load is
        // added as a non-fatal failure and the set is returned all the same.
        if (!LoadRomSet(TestSetFolder(), ManifestFromProfile(TestSetProfile()), s, message)) ADD_FAILURE() << message;
        return s;
    }();
    return set;
}

inline std::unique_ptr<Machine> NewBoard(SoundMode sound = SoundMode::Z80) {
    auto m = std::make_unique<Machine>(TestSet(), TestSetProfile().soundProgramId);
    m->soundMode = sound;
    return m;
}

using quillmar::test::TempDir;

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadFile(path, bytes);
    return bytes;
}

inline std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

inline void WriteText(const std::string& path, const std::string& text) {
    // A fatal assertion returns from this helper alone; the calling test goes on after a failed
    // write.
    ASSERT_TRUE(WriteFile(path, text.data(), text.size()));
}

}  // namespace port_test
