// The controls save: all or nothing over the three files, checked with every
// file call failing in turn, and read back by the game's own binding reader.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/base/files.h"
#include "launcher/core/controls_save.h"
#include "launcher/core/sdl_value_names.h"
#include "port/settings/bindings.h"
#include "port/settings/sdl_binding_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Each instance makes its own folder under the system's temporary one and deletes it with its
// contents at the end. The space and the accented letters in its name send every path in these
// tests through the UTF-8 conversions, and the two random numbers keep concurrent runs apart.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                quillmar::PathFromUtf8("controles ç ã " + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing, which inside a destructor
        // would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Utf8() const { return quillmar::PathToUtf8(path_); }
    fs::path Path(const char* rel) const { return path_ / fs::path(rel); }

private:
    fs::path path_;
};

// A failed read marks the test as failed but still returns, so the caller goes on with whatever
// the buffer holds.
std::string ReadAll(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(RealFileOps().Read(quillmar::PathToUtf8(p), bytes)) << p;
    return bytes;
}
// ASSERT_TRUE returns from this helper only. The calling test carries on after a failed write,
// with the failure recorded.
void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(RealFileOps().Write(quillmar::PathToUtf8(p), bytes));
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[quillmar::PathToUtf8(fs::relative(e.path(), root))] = ReadAll(e.path());
    return out;
}

// Matches the staging suffix anywhere in a file name and at any depth. Backups end in
// ".controls.bak" and are not reported.
bool HasStaging(const fs::path& root) {
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (quillmar::PathToUtf8(e.path().filename()).find(".controls.tmp") != std::string::npos) return true;
    return false;
}

// The order matters: the file columns of kSetups and the contents in TargetHeldOpenRollsBack are
// matched to these paths by index.
constexpr const char* kTargets[] = {"controles.ini", "user/jogo.ini", "user/treino.ini"};

// The defaults with the awkward cases put in: a key whose SDL name itself holds "=" ("Keypad ="),
// an action without a key, a pad action on an axis instead of a button, and a default-constructed
// pad control. Indices are player first, then action, so keys[1][4] is the second player's "lp".
port::BindingTable SampleTable() {
    port::BindingTable t = port::BuildBindingTable(port::GetDefaultBindings());
    t.keys[1][0] = SDL_SCANCODE_I;
    t.keys[1][4] = SDL_SCANCODE_KP_EQUALS;
    t.keys[0][5] = 0;
    t.pads[1][2] = port::PadControl{-1, port::kAxisLeftTrigger};
    t.pads[0][3] = port::PadControl{};
    return t;
}

port::BindingTable ReadBack(const fs::path& p) {
    return port::LoadBindings(quillmar::PathToUtf8(p), port::GetDefaultBindings(), port::SdlBindingNames());
}

// Uses EXPECT throughout, so one run lists all the differing players and actions instead of
// stopping at the first.
void ExpectSameBindings(const port::BindingTable& a, const port::BindingTable& b, const std::string& where) {
    for (int p = 0; p < port::kBindingPlayers; ++p)
        for (int x = 0; x < port::kActionCount; ++x) {
            EXPECT_EQ(a.keys[p][x], b.keys[p][x]) << where << " player " << p << " action " << x;
            EXPECT_EQ(a.pads[p][x], b.pads[p][x]) << where << " player " << p << " action " << x;
        }
}

// The real calls, with the n-th call failing; a failing write or copy leaves
// a torn file behind, as a full disk would.
class FailingOps final : public FileOps {
public:
    // Counted from 1. Zero never matches, because calls is raised before the comparison, so a
    // default instance fails nothing and just counts.
    int failAt = 0;
    int calls = 0;
    bool Fail() { return ++calls == failAt; }
    FileOps& real = RealFileOps();

    // A failing call returns before the real one is reached, so nothing changes on disk. Replace
    // and Remove work the same way.
    bool CreateFolders(const std::string& p) override { return !Fail() && real.CreateFolders(p); }
    // The injected failure answers Unknown, so the save has to treat a status it could not get as
    // an error and not as a missing file.
    PathStatus Status(const std::string& p) override { return Fail() ? PathStatus::Unknown : real.Status(p); }
    bool Copy(const std::string& from, const std::string& to) override {
        if (!Fail()) return real.Copy(from, to);
        std::string bytes;
        // Goes to the real calls directly, so making the torn file does not advance the count.
        // With "[keyboard1]\nup=W\n", 17 bytes, the copy is left with the first 8, "[keyboar".
        if (real.Read(from, bytes)) real.Write(to, bytes.substr(0, bytes.size() / 2));
        return false;
    }
    bool Read(const std::string& p, std::string& bytes) override {
        if (!Fail()) return real.Read(p, bytes);
        bytes = "[keyboard1]\nup=X\n";  // whatever a failed read left in the buffer
        return false;
    }
    bool Write(const std::string& p, const std::string& bytes) override {
        if (!Fail()) return real.Write(p, bytes);
        real.Write(p, bytes.substr(0, bytes.size() / 2));
        return false;
    }
    bool Replace(const std::string& from, const std::string& to) override { return !Fail() && real.Replace(from, to); }
    bool Remove(const std::string& p) override { return !Fail() && real.Remove(p); }
};

struct SaveSetup {
    const char* name;
    const char* files[3];  // nullptr: the file is missing
};

// Each row gives the starting contents in the order of kTargets. Between them the rows cover new
// files, existing ones and mixtures, which can lead the save through different sequences of calls.
const SaveSetup kSetups[] = {
    {"empty folder", {nullptr, nullptr, nullptr}},
    {"all three", {"[keyboard1]\nup=W\n", "; mine\n[features]\nfast=1\n\n[keyboard1]\nup=Q\n", "[gamepad2]\nlp=a\n"}},
    {"treino missing", {"[keyboard2]\r\nlp=K\r\n", "[features]\nx=1\n", nullptr}},
    {"only jogo", {nullptr, "[keyboard1]\nup = Q\nup = E\n", nullptr}},
};

void Prepare(const TempFolder& dir, const SaveSetup& s) {
    for (int i = 0; i < 3; ++i)
        if (s.files[i]) WriteAll(dir.Path(kTargets[i]), s.files[i]);
}

// A run without failures counts the file calls for each setup. The save is then repeated in a
// fresh folder for each of those calls, with just that one failing; later calls work again, so any
// undoing runs on the real file system.
TEST(ControlsSave, FailureAtEveryCallLeavesTheTargetsAsTheyWere) {
    const port::BindingTable table = SampleTable();
    for (const SaveSetup& s : kSetups) {
        int total;
        {
            TempFolder dir;
            Prepare(dir, s);
            FailingOps ops;
            std::string error;
            ASSERT_TRUE(SaveBindings(dir.Utf8(), table, error, SdlValueNames(), ops)) << s.name;
            total = ops.calls;
        }
        // Guards the loop below: with a count of zero it would check nothing and still pass.
        ASSERT_GT(total, 6) << s.name;
        for (int n = 1; n <= total; ++n) {
            TempFolder dir;
            Prepare(dir, s);
            // Holds only the targets that exist before the save, so a missing key means the file
            // must be missing afterwards too.
            std::map<std::string, std::string> before;
            for (const char* t : kTargets)
                if (fs::exists(dir.Path(t))) before[t] = ReadAll(dir.Path(t));
            FailingOps ops;
            ops.failAt = n;
            std::string error;
            EXPECT_FALSE(SaveBindings(dir.Utf8(), table, error, SdlValueNames(), ops)) << s.name << " call " << n;
            EXPECT_EQ(error, kControlsSaveError);
            for (const char* t : kTargets) {
                // Stops here on a mismatch, before ReadAll is asked for a file that may be gone.
                // It also catches a target that the failed save created and left behind.
                ASSERT_EQ(fs::exists(dir.Path(t)), before.count(t) == 1) << s.name << " call " << n << " " << t;
                if (before.count(t)) {
                    EXPECT_EQ(ReadAll(dir.Path(t)), before[t]) << s.name << " call " << n << " " << t;
                }
            }
            EXPECT_FALSE(HasStaging(dir.Path(""))) << s.name << " call " << n;
        }
    }
}

TEST(ControlsSave, FirstSaveInAnEmptyFolder) {
    TempFolder dir;
    const port::BindingTable table = SampleTable();
    std::string error;
    ASSERT_TRUE(SaveBindings(dir.Utf8(), table, error, SdlValueNames()));
    EXPECT_TRUE(error.empty());
    // Sections in order, the 14 keys in action order in each.
    std::string expected;
    // The index encodes both choices: s / 2 is the player and s % 2 the device. For example, s = 3
    // gives player 1 and the pad, which is "gamepad2".
    const char* sections[] = {"keyboard1", "gamepad1", "keyboard2", "gamepad2"};
    for (int s = 0; s < 4; ++s) {
        // A blank line separates sections, with none before the first.
        if (s) expected += "\n";
        expected += std::string("[") + sections[s] + "]\n";
        const int p = s / 2;
        for (int a = 0; a < port::kActionCount; ++a) {
            std::string value;
            if (s % 2 == 0) {
                const int32_t k = table.keys[p][a];
                value = k ? SDL_GetScancodeName(static_cast<SDL_Scancode>(k)) : "none";
            } else {
                const port::PadControl c = table.pads[p][a];
                if (c.button >= 0)
                    value = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(c.button));
                else if (c.axis >= 0)
                    value = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(c.axis));
                else
                    value = "none";
            }
            expected += std::string(port::InputActions[a].name) + "=" + value + "\n";
        }
    }
    // These two lines are spelled out because the expected text above is built from the same SDL
    // names. They pin the "=" inside a value and the unbound word independently of that loop.
    EXPECT_NE(expected.find("lp=Keypad =\n"), std::string::npos);
    EXPECT_NE(expected.find("mp=none\n"), std::string::npos);  // unbound: "none", never empty
    for (const char* t : kTargets) {
        EXPECT_EQ(ReadAll(dir.Path(t)), expected) << t;
        ExpectSameBindings(ReadBack(dir.Path(t)), table, t);
    }
    auto files = Snapshot(dir.Path(""));
    EXPECT_EQ(files.size(), 3u);  // no staging, no backup: nothing existed
}

TEST(ControlsSave, SecondSaveKeepsBackupsAndOtherLines) {
    TempFolder dir;
    // The padded "up" line has to be rewritten in place, while the comment, the other section and
    // the unknown "extra" key stay.
    WriteAll(dir.Path("user/jogo.ini"), "; comment\n[features]\nfast = 1\n\n[keyboard1]\n  up = Q  \nextra=1\n");
    std::string error;
    port::BindingTable first = SampleTable();
    ASSERT_TRUE(SaveBindings(dir.Utf8(), first, error, SdlValueNames()));
    std::map<std::string, std::string> before;
    for (const char* t : kTargets) before[t] = ReadAll(dir.Path(t));
    const std::string jogo = before["user/jogo.ini"];
    // rfind with position 0 is a prefix test. "down" was not in the section, so it is added after
    // the section's last line, "extra=1", and not next to "up".
    EXPECT_EQ(jogo.rfind("; comment\n[features]\nfast = 1\n\n[keyboard1]\nup=Up\nextra=1\ndown=Down\n", 0), 0u) << jogo;

    port::BindingTable second = first;
    second.keys[0][0] = SDL_SCANCODE_Z;
    ASSERT_TRUE(SaveBindings(dir.Utf8(), second, error, SdlValueNames()));
    for (const char* t : kTargets) {
        // The backup must hold the result of the first save, not the text written at the start of
        // the test, so a backup is renewed by each save.
        EXPECT_EQ(ReadAll(dir.Path(std::string(std::string(t) + ".controls.bak").c_str())), before[t]) << t;
        ExpectSameBindings(ReadBack(dir.Path(t)), second, t);
    }
    EXPECT_FALSE(HasStaging(dir.Path("")));
}

// The missing treino.ini is built from the text controles.ini had before this save, so it carries
// "from=base" along with the new bindings. The existing jogo.ini keeps its own other lines.
TEST(ControlsSave, NewTargetStartsFromTheOldBaseFile) {
    TempFolder dir;
    const std::string base = "[features]\nfrom=base\n[keyboard1]\nup=W\n";
    WriteAll(dir.Path("controles.ini"), base);
    WriteAll(dir.Path("user/jogo.ini"), "[features]\nfrom=jogo\n");
    std::string error;
    const port::BindingTable table = SampleTable();
    ASSERT_TRUE(SaveBindings(dir.Utf8(), table, error, SdlValueNames()));
    const std::string treino = ReadAll(dir.Path("user/treino.ini"));
    EXPECT_EQ(treino.rfind("[features]\nfrom=base\n[keyboard1]\nup=Up\n", 0), 0u) << treino;
    EXPECT_EQ(ReadAll(dir.Path("user/jogo.ini")).rfind("[features]\nfrom=jogo\n", 0), 0u);
    // There was no earlier treino.ini to keep, so there is no backup of it.
    EXPECT_FALSE(fs::exists(dir.Path("user/treino.ini.controls.bak")));
    EXPECT_EQ(ReadAll(dir.Path("controles.ini.controls.bak")), base);
}

TEST(ControlsSave, StaleStagingFileIsTruncated) {
    TempFolder dir;
    // Far longer than the saved text, so a staging file written over without truncation would
    // leave a run of x at its end.
    const std::string stale(5000, 'x');
    for (const char* t : kTargets)
        WriteAll(dir.Path((std::string(t) + ".controls.tmp").c_str()), "[keyboard2]\nup=K\n" + stale);
    // One target exists and two do not, so stale staging files are met on both paths.
    WriteAll(dir.Path("user/jogo.ini"), "[features]\n");
    std::string error;
    const port::BindingTable table = SampleTable();
    ASSERT_TRUE(SaveBindings(dir.Utf8(), table, error, SdlValueNames()));
    for (const char* t : kTargets) {
        const std::string text = ReadAll(dir.Path(t));
        EXPECT_EQ(text.find("xxx"), std::string::npos) << t;
        ExpectSameBindings(ReadBack(dir.Path(t)), table, t);
    }
    EXPECT_FALSE(HasStaging(dir.Path("")));
}

// Lines the game reads in its own way: the save must change exactly what the
// game will read, whatever the file held before.
TEST(ControlsSave, GameReadsBackWhatWasSaved) {
    const char* texts[] = {
        "[keyboard1]\nup = Q\nup = E\n[keyboard1]\nup = R\n",  // repeats, the game takes the last
        "[ keyboard1 ]\nup = Q\n",                             // not the game's [keyboard1]
        "[keyboard1\nup = Q\n[gamepad1\nlp = x\n",             // no closing bracket
        "[keyboard1]=x\nup = Q\n",                             // "=" on the section line
        "\xEF\xBB\xBF[keyboard1]\nup = Q\n",                   // a byte-order mark
        "up = Q\n[keyboard2]\nlp=B\n\n[other]\nup=1\n[keyboard2]\nlp=C\n",
        "[keyboard1]\n; up = Q\nup Q\n\tup\t=\tQ\r\n",
    };
    const port::BindingTable table = SampleTable();
    for (const char* text : texts) {
        // Works on the text in memory, so the result is written to a single file just for the
        // game's reader.
        const std::string out = WithBindings(text, table, SdlValueNames());
        TempFolder dir;
        WriteAll(dir.Path("x.ini"), out);
        ExpectSameBindings(ReadBack(dir.Path("x.ini")), table, text);
        // Writing it twice changes nothing more.
        EXPECT_EQ(WithBindings(out, table, SdlValueNames()), out) << text;
    }
}

TEST(ControlsSave, EveryKeyNameSurvivesASaveAndTheGamesReader) {
    TempFolder dir;
    int checked = 0;
    for (int code = 1; code < SDL_SCANCODE_COUNT; ++code) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        // SDL returns an empty string for a scancode without a name, and such a key could not be
        // written to the file.
        if (!name || !*name) continue;
        port::BindingTable table = SampleTable();
        // The key moves to another cell each round: the 16th, with checked = 15, goes to player 1,
        // action 1. The table is built afresh each time, so the previous key does not linger.
        table.keys[checked % 2][checked % port::kActionCount] = code;
        const std::string out = WithBindings("", table, SdlValueNames());
        WriteAll(dir.Path("x.ini"), out);
        port::BindingTable back = ReadBack(dir.Path("x.ini"));
        // SDL gives one scancode per name; a name two codes share reads as that one.
        table.keys[checked % 2][checked % port::kActionCount] = static_cast<int32_t>(SDL_GetScancodeFromName(name));
        ExpectSameBindings(back, table, name);
        ++checked;
    }
    // Fails the test if the loop skipped nearly all codes, which would otherwise pass unnoticed.
    EXPECT_GT(checked, 200);
}

#ifdef _WIN32
// With the platform's own calls: a target another program holds open cannot
// be replaced, and the two already replaced come back from their backups.
TEST(ControlsSave, TargetHeldOpenRollsBack) {
    TempFolder dir;
    const char* contents[] = {"[keyboard1]\nup=W\n", "[features]\nfast=1\n", "[gamepad2]\nlp=a\n"};
    for (int i = 0; i < 3; ++i) WriteAll(dir.Path(kTargets[i]), contents[i]);
    // Sharing is for reading only. The save can still read and copy the file, but Windows refuses
    // to replace it while this handle is open.
    HANDLE held = CreateFileW(dir.Path("user/treino.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string error;
    EXPECT_FALSE(SaveBindings(dir.Utf8(), SampleTable(), error, SdlValueNames()));
    // Released before the second save, which needs to replace this file, and before the folder is
    // deleted.
    CloseHandle(held);
    EXPECT_EQ(error, kControlsSaveError);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(dir.Path(kTargets[i])), contents[i]) << kTargets[i];
    EXPECT_FALSE(HasStaging(dir.Path("")));

    // The same save succeeds once the file is free, so the rollback left nothing that blocks a new
    // attempt.
    ASSERT_TRUE(SaveBindings(dir.Utf8(), SampleTable(), error, SdlValueNames()));
    for (const char* t : kTargets) ExpectSameBindings(ReadBack(dir.Path(t)), SampleTable(), t);
}
#endif

}  // namespace
}  // namespace launcher
