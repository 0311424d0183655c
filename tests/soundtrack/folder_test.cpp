// The soundtrack folder: names matched to songs, soundtrack.ini, the playlist,
// and the small text rules they rest on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "port/settings/feature_registry.h"
#include "soundtrack/soundtrack.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {
namespace fs = std::filesystem;

// Each folder test writes files into an empty temporary folder, loads it, and checks both the
// Soundtrack and the MusicState that the load fills in. Files go in before the load, since that is
// when names and soundtrack.ini are read. The song registry is global, so it is swapped for two
// known songs before each test and put back afterwards. The SongText tests at the end call the
// text helpers directly, without a folder.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test name, emptied first in case an earlier run died before its TearDown.
        dir = fs::path(::testing::TempDir()) /
              ("soundtrack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        saved = quillmar::FeatureRegistry::Instance().songs;
        quillmar::FeatureRegistry::Instance().songs = {
            {0x1A, "Stage", "the first stage", 0},
            {0x05, "Ending", "the ending", 1},
        };
        // 0x20 has no registry entry, so a file can reach it by number alone. As the highest song
        // it also sets the table sizes below: 0x20 + 1 = 0x21.
        music.songList = {0x05, 0x1A, 0x20};
    }
    void TearDown() override {
        quillmar::FeatureRegistry::Instance().songs = saved;
        fs::remove_all(dir);
    }
    // Makes parent folders as needed, and writes in binary so that "\r\n" and a byte order mark
    // arrive unchanged. The default "x" is no audio: loading goes by names, not contents.
    void Write(const fs::path& name, const std::string& text = "x") {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    uint32_t Load(bool shuffle = false) { return st.Load(dir.string(), music, shuffle); }

    fs::path dir;
    std::vector<quillmar::SongInfo> saved;
    quillmar::MusicState music;
    port::Soundtrack st;
};

TEST_F(Folder, StemsMatchSongNamesAndNumbers) {
    Write("STAGE.OGG");
    Write("1A.flac");
    Write("0x20.mp3");
    Write("notes.txt");
    // STAGE.OGG and 1A.flac both mean song 0x1A and count once; notes.txt is no audio file.
    EXPECT_EQ(Load(), 2u);
    ASSERT_EQ(st.tracks.size(), 0x21u);
    EXPECT_EQ(fs::path(st.tracks[0x1A].path).filename(), "STAGE.OGG");  // the name comes first
    EXPECT_EQ(fs::path(st.tracks[0x20].path).filename(), "0x20.mp3");
    EXPECT_TRUE(st.tracks[0x05].path.empty());
    // 1A.flac lost its song to STAGE.OGG, yet it is not moved to the playlist.
    EXPECT_TRUE(st.playlist.empty());
    EXPECT_TRUE(music.IsReplaced(0x1A));
    EXPECT_TRUE(music.IsReplaced(0x20));
    EXPECT_FALSE(music.IsReplaced(0x05));
}

TEST_F(Folder, IniSectionsSetFilesVolumesAndLoops) {
    Write("music/theme one.mp3");
    Write("end.wav");
    // A volume ahead of any section is the master volume. Volumes are held to a range, 500
    // becoming 400 and -3 becoming 0, and a section may be a song's name or its hex number, so
    // [20] is song 0x20.
    Write("soundtrack.ini",
          "volume = 500 ; loud\n"
          "[0x1A]\r\nfile = music/theme one.mp3\nvolume=-3\nloop = 1:00 - 2:30.5\n"
          "[ENDING]\nfile=end.wav\nloop=Yes\n"
          "[20]\nfile = x.ogg ; a note\n");
    // Exists on purpose: song 0x20 stays unreplaced because the file value keeps its "; a note",
    // not because the file is absent.
    Write("x.ogg");
    EXPECT_EQ(Load(), 2u);
    EXPECT_EQ(st.masterVolume, 400);
    const port::SoundtrackTrack& stage = st.tracks[0x1A];
    EXPECT_EQ(fs::path(stage.path), dir / "music/theme one.mp3");
    EXPECT_EQ(stage.volume, 0);
    EXPECT_DOUBLE_EQ(stage.loopStartSeconds, 60.0);
    EXPECT_DOUBLE_EQ(stage.loopEndSeconds, 150.5);
    EXPECT_EQ(st.tracks[0x05].once, 0);    // played once, but the ini says loop
    EXPECT_FALSE(music.IsReplaced(0x20));  // "x.ogg ; a note" names no file
}

TEST_F(Folder, LoopValues) {
    // -1 means no loop point. An end before its start is dropped and the start kept, so
    // "2:00-1:00" gives 120 and -1; a side that is not finite drops both, so "5-inf" does not keep
    // its 5. An unknown word leaves the song's own setting.
    struct Case {
        const char* loop;
        uint8_t once;
        double start, end;
    } cases[] = {
        {"once", 1, -1, -1},  {"OFF", 1, -1, -1},   {"on", 0, -1, -1},     {"2:00-1:00", 0, 120, -1},
        {"10-20", 0, 10, 20}, {"maybe", 0, -1, -1}, {"nan-20", 0, -1, -1}, {"5-inf", 0, -1, -1},
    };
    Write("stage.ogg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        // The same Soundtrack is loaded again for each case, so values must not linger: "maybe"
        // follows "10-20" and has to give -1 for both points.
        Write("soundtrack.ini", std::string("[stage]\nloop=") + c.loop + "\n");
        ASSERT_EQ(Load(), 1u);
        EXPECT_EQ(st.tracks[0x1A].once, c.once);
        EXPECT_DOUBLE_EQ(st.tracks[0x1A].loopStartSeconds, c.start);
        EXPECT_DOUBLE_EQ(st.tracks[0x1A].loopEndSeconds, c.end);
    }
}

TEST_F(Folder, UnmatchedFilesBecomeANaturallyOrderedPlaylist) {
    for (const char* name : {"Track10.ogg", "track2.ogg", "b.ogg", "A.ogg", "readme.txt"}) Write(name);
    fs::create_directories(dir / "folder.ogg");
#ifndef _WIN32
    // Opening a pipe that has no writer blocks, so a loader that tried would hang here.
    mkfifo((dir / "pipe.ogg").c_str(), 0600);  // a pipe named like a song is never opened
#endif
    // Shuffle is on, yet the playlist stays sorted; loading only records the flag.
    EXPECT_EQ(Load(true), 4u);
    std::vector<std::string> names;
    for (const std::string& p : st.playlist) names.push_back(fs::path(p).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.ogg", "b.ogg", "track2.ogg", "Track10.ogg"}));
    EXPECT_TRUE(st.tracks.empty());
    // With a playlist, every song in songList counts as replaced. 0x06 lies inside the table but
    // not in the list, so it does not.
    EXPECT_EQ(music.replacedSongs.size(), 0x21u);
    for (uint16_t id : music.songList) EXPECT_TRUE(music.IsReplaced(id));
    EXPECT_FALSE(music.IsReplaced(0x06));
    // All ones is no playlist index; adding one wraps to 0.
    EXPECT_EQ(st.orderPos, ~uint64_t(0));
    EXPECT_EQ(st.shuffle, 1);
}

// What the player never opens is said once a load, for a song's name and for
// the playlist alike: a folder, a pipe, a file soundtrack.ini names but that
// does not exist.
TEST_F(Folder, EntriesThatAreNoFilesAreSaidOnceEach) {
    struct Case {
        bool song;  // named for song 0x1A, else a playlist entry
        const char* said;
    };
    fs::create_directories(dir / "Stage.ogg");
    fs::create_directories(dir / "list" / "folder.ogg");
    Write("list/real.ogg");
#ifndef _WIN32
    mkfifo((dir / "1A.mp3").c_str(), 0600);
    mkfifo((dir / "list" / "pipe.ogg").c_str(), 0600);
#endif
    Write("soundtrack.ini", "[ending]\nfile = gone.ogg\n");
    ::testing::internal::CaptureStderr();
    // list/real.ogg is not found: subfolders are not searched for songs.
    EXPECT_EQ(Load(), 0u);
    EXPECT_EQ(Load(), 0u);  // a second load says it all again, once
    std::string err = ::testing::internal::GetCapturedStderr();
    // Counts the messages about one path. The blank after the path keeps a longer path with the
    // same beginning from matching.
    auto said = [&](const fs::path& path) {
        size_t count = 0;
        const std::string line = "soundtrack: " + path.string() + " ";
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++count;
        return count;
    };
    // Two loads were captured, so 2 means once per load.
    EXPECT_EQ(said(dir / "Stage.ogg"), 2u) << err;
    EXPECT_NE(err.find((dir / "Stage.ogg").string() + " is a folder"), std::string::npos) << err;
    EXPECT_EQ(said(dir / "gone.ogg"), 2u) << err;
    EXPECT_NE(err.find((dir / "gone.ogg").string() + " does not exist"), std::string::npos) << err;
#ifndef _WIN32
    EXPECT_EQ(said(dir / "1A.mp3"), 2u) << err;
    EXPECT_NE(err.find((dir / "1A.mp3").string() + " is not a plain file"), std::string::npos) << err;
#endif

    ::testing::internal::CaptureStderr();
    // Loaded as the soundtrack folder itself, "list" holds no song names, so its entries are
    // playlist candidates and only real.ogg qualifies.
    EXPECT_EQ(st.Load((dir / "list").string(), music, false), 1u);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said(dir / "list" / "folder.ogg"), 1u) << err;
#ifndef _WIN32
    EXPECT_EQ(said(dir / "list" / "pipe.ogg"), 1u) << err;
#endif
    EXPECT_EQ(said(dir / "list" / "real.ogg"), 0u) << err;
}

TEST_F(Folder, EmptyOrMissingFolderReplacesNothing) {
    EXPECT_EQ(Load(), 0u);
    // The table itself is empty, not filled with "not replaced" entries.
    EXPECT_TRUE(music.replacedSongs.empty());
    EXPECT_EQ(st.Load((dir / "absent").string(), music, false), 0u);
}

TEST_F(Folder, IniBomAndCommentsAndHeaders) {
    // "[Broken" lacks its bracket and opens no section, so the file line after it still belongs to
    // [stage].
    Write("soundtrack.ini",
          "\xEF\xBB\xBF[stage]\r\nvolume=50\r\n# c\n; c\n[Broken\nfile = a ; b\n[ ENDING ] ; last\nVOLUME = 7 # x\n");
    port::IniSections sections = port::ReadSoundtrackIni((dir / "soundtrack.ini").string());
    EXPECT_EQ(sections["stage"]["volume"], "50");  // the signature is no part of the header line
    EXPECT_EQ(sections["stage"]["file"], "a ; b");
    // Section and key names are trimmed and lowered. The "# x" is cut from a volume, while a file
    // value keeps its "; b", as file names may hold such characters.
    EXPECT_EQ(sections["ending"]["volume"], "7");
    EXPECT_FALSE(sections.count(""));
}

TEST(SongText, ListAndNames) {
    auto& registry = quillmar::FeatureRegistry::Instance();
    auto saved = registry.songs;
    registry.songs = {{0x1A, "Stage", "the first stage", 0}, {0x105, "Ending", "the end", 1}};
    quillmar::MusicState music;
    music.songList = {0x03, 0x1A, 0x105};
    EXPECT_EQ(port::ListSongs(music),
              "                       03   \n"
              "Stage                  1A   the first stage\n"
              "Ending                 105  the end (played once)\n");
    // In order of preference: the name if there is one, then the number in two digits, three
    // digits and with 0x. All are lower case, so a file's stem must be lowered before comparing.
    EXPECT_EQ(port::SongNameCandidates(0x1A), (std::vector<std::string>{"stage", "1a", "01a", "0x1a"}));
    EXPECT_EQ(port::SongNameCandidates(0x3), (std::vector<std::string>{"03", "003", "0x03"}));
    std::string longDescription(400, 'd');
    registry.songs = {{0x01, "N", longDescription.c_str(), 0}};
    music.songList = {0x01};
    EXPECT_EQ(port::ListSongs(music).size(), 255u);  // a long line loses its end
    // Reached because the checks above are EXPECTs; an ASSERT would return early and leave the
    // global registry changed.
    registry.songs = saved;
}

TEST(SongText, ClockTimesAndNaturalOrder) {
    EXPECT_DOUBLE_EQ(port::ParseClockTime("90"), 90);
    EXPECT_DOUBLE_EQ(port::ParseClockTime("1:30"), 90);
    // Each colon multiplies what came before by 60: (1 * 60 + 2) * 60 + 3.5 = 3723.5. A part that
    // is no number counts as 0.
    EXPECT_DOUBLE_EQ(port::ParseClockTime("1:02:03.5"), 3723.5);
    EXPECT_DOUBLE_EQ(port::ParseClockTime(""), 0);
    EXPECT_DOUBLE_EQ(port::ParseClockTime("x:5"), 5);
    // Runs of digits compare by value and letters without case. "a01" and "a1" are each not less
    // than the other, so they tie; in "a007b" and "a7c" the numbers tie and b < c decides.
    struct Case {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"track2.ogg", "Track10.ogg", true},
        {"Track10.ogg", "track2.ogg", false},
        {"A.ogg", "b.ogg", true},
        {"b.ogg", "A.ogg", false},
        {"x", "x1", true},
        {"x1", "x", false},
        {"a01", "a1", false},
        {"a1", "a01", false},
        {"a007b", "a7c", true},
        {"a0", "a", false},
        {"9", "10", true},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(port::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    EXPECT_EQ(port::HexSongId(0x1A), "1A");
    EXPECT_EQ(port::HexSongId(0x105), "105");
    EXPECT_EQ(port::Trim(" \t\r\n"), "");
    // Only ASCII letters change; bytes from 0x80 up pass through, which keeps UTF-8 names intact.
    EXPECT_EQ(port::ToLower("AbZ\xC9"), "abz\xC9");
}

}  // namespace
