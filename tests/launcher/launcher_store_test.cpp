// The launcher's Windows pieces that need no window: launcher.ini through the
// profile functions, and the preview's colour table.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "launcher/win/launcher_app.h"
#include "launcher/win/profile_store.h"
#include "port/settings/colour_table.h"
#include "test_files.h"

namespace launcher {
namespace {

// Points the launcher's shared App() settings at a temporary folder named after the process and
// starts each test without a launcher.ini.
class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::wstring(temp) + L"perfil \u00E7 " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        // Set before the first call to LauncherIniPath, so the file deleted next is the one in
        // this folder.
        App().settings.folder = folder_;
        DeleteFileW(LauncherIniPath().c_str());
    }
    void TearDown() override {
        // RemoveDirectoryW only removes an empty folder, so the file goes first.
        DeleteFileW(LauncherIniPath().c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    std::string FileBytes() const { return launcher_test::ReadBytes(LauncherIniPath()); }
    std::wstring folder_;
};

TEST_F(ProfileStoreTest, MissingKeysAndStoredValues) {
    // A key never written reads as no value, while one written empty reads as an empty string.
    EXPECT_FALSE(ReadLauncherSetting(L"roms", L"asia", 64).has_value());
    ASSERT_TRUE(WriteLauncherSetting(L"roms", L"asia", L""));
    EXPECT_EQ(ReadLauncherSetting(L"roms", L"asia", 64), std::wstring());
    EXPECT_EQ(StoreLauncherSettingExactly(L"roms", L"asia", L"C:\\Jogos\\Lan\u00E7ador\\tolvek.zip"),
              StoreResult::Stored);
    EXPECT_EQ(ReadLauncherSetting(L"roms", L"asia", 32768), L"C:\\Jogos\\Lan\u00E7ador\\tolvek.zip");
}

// A name the file cannot hold (here a lone surrogate, which no code page
// keeps) is taken back out; the key keeps its previous value, never "?".
TEST_F(ProfileStoreTest, ValueThatCannotBeStoredAsGivenLeavesThePreviousOne) {
    ASSERT_TRUE(WriteLauncherSetting(L"roms", L"asia", L"D:\\antigo.zip"));
    const std::wstring odd = std::wstring(L"D:\\jogo") + wchar_t(0xD800) + L".zip";
    EXPECT_EQ(StoreLauncherSettingExactly(L"roms", L"asia", odd), StoreResult::NotStoredAsGiven);
    EXPECT_EQ(ReadLauncherSetting(L"roms", L"asia", 32768), L"D:\\antigo.zip");
    // An empty file would pass the search for "?" without showing anything.
    ASSERT_FALSE(FileBytes().empty());
    EXPECT_EQ(FileBytes().find('?'), std::string::npos);

    // This key had no value before, so it must be missing again afterwards, not left empty.
    EXPECT_EQ(StoreLauncherSettingExactly(L"jogo", L"rom", odd), StoreResult::NotStoredAsGiven);
    EXPECT_FALSE(ReadLauncherSetting(L"jogo", L"rom", 32768).has_value());
    EXPECT_EQ(FileBytes().find('?'), std::string::npos);
}

// Tries every pair of brightness and contrast, both limits included, with a new player each time
// so that no table is left over from the pair before. ASSERT stops at the first difference, where
// EXPECT could print one for each pair.
TEST(PreviewColourTable, EqualsTheGamesForEverySetting) {
    for (int b = port::kMinBrightness; b <= port::kMaxBrightness; ++b) {
        for (int c = port::kMinContrast; c <= port::kMaxContrast; ++c) {
            PreviewPlayer player;
            player.SetAdjustment(b, c);
            ASSERT_EQ(player.lut, port::BuildColourTable(b, c)) << b << " " << c;
        }
    }
}

}  // namespace
}  // namespace launcher
