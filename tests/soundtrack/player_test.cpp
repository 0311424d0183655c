// The player against a decoder whose samples give their own frame index, so
// every output sample says where in the file it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "soundtrack/soundtrack.h"

namespace {

// Describes one pretend file. The defaults give a 44.1 kHz stereo file of 10,000,000 frames, below
// 2^24, so each frame index is exact as a float and can be compared with ==.
struct FakeSpec {
    int32_t rate = 44100;
    int32_t channels = 2;
    uint64_t length = 10'000'000;  // frames the file really holds
    bool lengthKnown = true;       // totalFrames tells it
    // In frames; -1 is handed on to the decoder's loopStart and loopEnd for a file without that
    // tag.
    int64_t tagStart = -1, tagEnd = -1;
    bool constant = false;  // every sample 1.0: the output is the gain
};

// Stands in for the disk: a path with no entry here cannot be opened.
std::map<std::string, FakeSpec> specs;
// Every attempt to open, in order, failed ones included.
std::vector<std::string> opened;
int seeks = 0;

class FakeDecoder : public port::Decoder {
public:
    explicit FakeDecoder(const FakeSpec& spec) : spec_(spec) {
        rate = spec.rate;
        channels = spec.channels;
        // An unknown length is told as 0, the same as a file that holds no frames, so the player
        // can tell the two apart only by reading.
        totalFrames = spec.lengthKnown ? int64_t(spec.length) : 0;
        loopStart = spec.tagStart;
        loopEnd = spec.tagEnd;
    }
    // Counts refused seeks too. Seeking to exactly the length is allowed and leaves nothing to
    // read; anything beyond is refused and the position stays, so pos_ never passes the length and
    // the subtraction in Read cannot wrap.
    bool Seek(uint64_t frame) override {
        ++seeks;
        if (frame > spec_.length) return false;
        pos_ = frame;
        return true;
    }
    // Gives fewer frames than asked only at the end of the file. Frame 739 of a stereo file reads
    // as 739 and -740, so a swapped or copied channel shows.
    uint64_t Read(float* out, uint64_t frames) override {
        uint64_t got = std::min(frames, spec_.length - pos_);
        for (uint64_t i = 0; i < got; ++i, ++pos_)
            for (int c = 0; c < channels; ++c)
                *out++ = spec_.constant ? 1.0f : c == 0 ? float(pos_) : -float(pos_) - float(c);
        return got;
    }

private:
    FakeSpec spec_;
    uint64_t pos_ = 0;
};

std::unique_ptr<port::Decoder> OpenFake(const std::string& path) {
    // Noted before the lookup, so that the tests can count tries that fail.
    opened.push_back(path);
    auto it = specs.find(path);
    if (it == specs.end()) return nullptr;
    return std::make_unique<FakeDecoder>(it->second);
}

// The sample frames due after this many board frames, rounded down from the whole count rather
// than added up frame by frame, so the fractions are not lost. At 44100 the first values are 739,
// 1478 and 2218.
uint64_t Target(int32_t rate, uint32_t frames) { return uint64_t(double(rate) / port::kBoardFrameRate * frames); }

class Player : public ::testing::Test {
protected:
    // The decoder's records are globals and outlive a test, so they are emptied here; st, music
    // and out are new with each fixture.
    void SetUp() override {
        specs.clear();
        opened.clear();
        seeks = 0;
        st.openDecoder = OpenFake;
    }
    // Song 3 gets the file "song"; the board starts it.
    void Song(const FakeSpec& spec, port::SoundtrackTrack track = {}) {
        specs["song"] = spec;
        track.path = "song";
        st.tracks.resize(4);
        st.tracks[3] = track;
        music.song = 3;
        music.startCount = 1;
    }
    std::vector<float> Frame(uint32_t framesSinceStart) {
        music.framesSinceStart = framesSinceStart;
        st.RenderSongs(music, out);
        return out;
    }
    // Every left sample of a steady frame (gain 1) is its frame index.
    void ExpectIndexes(const std::vector<float>& o, std::vector<uint64_t> indexes) {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(o.size(), 2 * indexes.size());
        for (size_t i = 0; i < indexes.size(); ++i) ASSERT_EQ(o[2 * i], float(indexes[i])) << "sample " << i;
    }

    port::Soundtrack st;
    quillmar::MusicState music;
    std::vector<float> out;
};

TEST_F(Player, FollowsTheSongFrameByFrame) {
    Song({});
    std::vector<float> first = Frame(1);
    // 44100 x 512 x 262 / 8,000,000 is 739.47 sample frames a board frame, rounded down to 739,
    // with two floats for each.
    ASSERT_EQ(first.size(), 2u * 739);
    // The first frame ramps from silence: sample k has gain k / n.
    EXPECT_FLOAT_EQ(first[2 * 100], 100.0f * (101.0f / 739.0f));
    uint64_t next = 739;
    for (uint32_t f = 2; f < 200; ++f) {
        std::vector<float> o = Frame(f);
        // The difference of two rounded totals: frame 2 takes 1478 - 739 = 739, frame 3 takes 2218
        // - 1478 = 740.
        const uint64_t n = Target(44100, f) - Target(44100, f - 1);
        ASSERT_TRUE(n == 739 || n == 740);
        std::vector<uint64_t> want;
        for (uint64_t i = 0; i < n; ++i) want.push_back(next + i);
        ExpectIndexes(o, want);
        EXPECT_EQ(o[1], -float(next) - 1.0f);  // right is the file's second channel
        next += n;
    }
}

TEST_F(Player, JumpsWhenOutOfStepByMoreThanAQuarterSecond) {
    Song({});
    // 14 frames in: 10,352 sample frames, inside the 11,025 window: output.
    EXPECT_EQ(Frame(14).size(), 2 * Target(44100, 14));
    // With the old count, frame 15 would lie only 740 sample frames after frame 14 and would play.
    // A new count puts the player back at the file's start.
    music.startCount = 2;            // started again
    EXPECT_TRUE(Frame(15).empty());  // 11,092 ahead: a jump, silent
    std::vector<float> o = Frame(16);
    ASSERT_EQ(o.size(), 2 * (Target(44100, 16) - Target(44100, 15)));
    EXPECT_FLOAT_EQ(o[0], float(Target(44100, 15)) / float(o.size() / 2));  // ramp from 0
    EXPECT_FLOAT_EQ(o[o.size() - 2], float(Target(44100, 16) - 1));         // full gain at the end
    // A state load 5 seconds back: one silent frame, then from the restored count.
    Frame(400);
    EXPECT_TRUE(Frame(400 - 298).empty());
    std::vector<float> back = Frame(400 - 297);
    // The frame after a jump ramps up from silence, so only its last sample has gain 1 and shows
    // the position plainly: 76,164.
    EXPECT_FLOAT_EQ(back[back.size() - 2], float(Target(44100, 103) - 1));
}

TEST_F(Player, IniLoopWrapsAJump) {
    port::SoundtrackTrack track;
    track.loopStartSeconds = 10.0;
    track.loopEndSeconds = 60.0;
    Song({}, track);
    Frame(1);
    // 75 seconds is 4472.8 board frames, cut to 4472.
    const uint32_t at = uint32_t(75.0 * port::kBoardFrameRate);
    EXPECT_TRUE(Frame(at).empty());
    const uint64_t target = Target(44100, at);
    // The target 3,306,904 is 2,865,904 past the loop's start. Less one loop of 2,205,000 that
    // leaves 660,904, so the file position is 1,101,904, or 24.99 seconds.
    const uint64_t wrapped = 441000 + (target - 441000) % (2646000 - 441000);
    std::vector<float> o = Frame(at + 1);
    EXPECT_NEAR(double(wrapped) / 44100.0, 25.0, 0.02);
    EXPECT_FLOAT_EQ(o[o.size() - 2], float(wrapped + o.size() / 2 - 1));
}

TEST_F(Player, LoopsAtTheFileEndInStep) {
    FakeSpec spec;
    spec.length = 1000;
    Song(spec);
    Frame(1);
    uint64_t pos = 739 % 1000;
    for (uint32_t f = 2; f < 10; ++f) {
        std::vector<float> o = Frame(f);
        std::vector<uint64_t> want;
        // Frame 2 runs from 739 to 999, then from 0 to 477 in the same output. The exact
        // comparison also shows that the wrap brings no gap and no new ramp.
        for (uint64_t i = 0; i < Target(44100, f) - Target(44100, f - 1); ++i) want.push_back((pos + i) % 1000);
        ExpectIndexes(o, want);
        pos = (pos + want.size()) % 1000;
    }
}

TEST_F(Player, TagLoopWithUnknownLengthLearnsItsEndAtTheFirstShortRead) {
    FakeSpec spec;
    spec.length = 2000;
    spec.lengthKnown = false;
    // Only the start is tagged; neither the tags nor totalFrames tell where the loop ends.
    spec.tagStart = 500;
    Song(spec);
    Frame(1);
    std::vector<float> all;
    // These four frames hold 2,958 sample frames: 1,261 up to the end, a whole loop of 1,500, and
    // 197 more. The end is thus crossed twice, first when it is found and again once it is known.
    for (uint32_t f = 2; f < 6; ++f) {
        std::vector<float> o = Frame(f);
        all.insert(all.end(), o.begin(), o.end());
    }
    uint64_t pos = 739;
    for (size_t i = 0; i < all.size() / 2; ++i) {
        ASSERT_EQ(all[2 * i], float(pos)) << i;
        pos = pos + 1 == 2000 ? 500 : pos + 1;
    }
    EXPECT_EQ(st.loopEnd, 2000u);
}

TEST_F(Player, OnceSongPastItsEndStaysSilentWithoutASeek) {
    FakeSpec spec;
    spec.length = 5000;
    port::SoundtrackTrack track;
    track.once = 1;
    Song(spec, track);
    Frame(1);
    // Taken after the first frame, so that seeks made while opening the file do not count.
    const int before = seeks;
    EXPECT_TRUE(Frame(600).empty());
    EXPECT_EQ(seeks, before);
    EXPECT_TRUE(Frame(601).empty());
    // Played in step it ends at the file's end and stays ended.
    music.startCount = 9;
    size_t total = 0;
    // Frame 7 is due 5,176 sample frames in all but the file holds 5,000, so it comes out short
    // and the later frames add nothing.
    for (uint32_t f = 1; f < 20; ++f) total += Frame(f).size() / 2;
    EXPECT_EQ(total, 5000u);
}

TEST_F(Player, LoopingSongOfUnknownLengthWrapsAfterAJumpPastItsEnd) {
    FakeSpec spec;
    spec.length = 30000;
    spec.lengthKnown = false;
    Song(spec);
    Frame(1);
    const uint32_t at = 200;  // 147,895 sample frames: beyond the file
    // The fake decoder refuses a seek this far out, and no length was given to wrap by beforehand.
    // That refusal must not be taken for the end of the song.
    EXPECT_TRUE(Frame(at).empty());
    EXPECT_FALSE(st.ended);
    std::vector<float> o = Frame(at + 1);
    ASSERT_FALSE(o.empty());
    // The last sample is number 148,632 from the start; less four lengths of 30,000 it is file
    // frame 28,632.
    EXPECT_FLOAT_EQ(o[o.size() - 2], float((Target(44100, at) + o.size() / 2 - 1) % 30000));
}

TEST_F(Player, GainRampsLinearlyToEachFramesGain) {
    FakeSpec spec;
    spec.constant = true;
    Song(spec);
    st.masterVolume = 50;
    st.tracks[3].volume = 300;
    Frame(1);
    for (uint32_t f = 2; f < 30; ++f) {
        // 0x10000 is a gain of 1. The steps go down to 0x1800 at frame 29, so the subtraction
        // stays above zero.
        music.musicGain = 0x10000 - f * 0x800;
        // Must be read before Frame, which moves lastGain on to the new frame's gain.
        const float g0 = st.lastGain;
        std::vector<float> o = Frame(f);
        // The volumes are percentages that multiply: 300% of 50% is 1.5, and at frame 2 the music
        // gain of 0.9375 makes it 1.40625.
        const float g1 = float(300 * 0.5 / 100.0 * (music.musicGain / 65536.0));
        const size_t n = o.size() / 2;
        EXPECT_NEAR(o[o.size() - 2], g1, 1e-6);
        // The first sample is already one step away from the old gain and the last one reaches the
        // new gain, so no gain is held twice where two frames meet.
        EXPECT_NEAR(o[0], g0 + (g1 - g0) / float(n), 1e-6);
        EXPECT_EQ(o[0], o[1]);
    }
}

TEST_F(Player, ChannelCounts) {
    uint32_t starts = 1;
    for (int channels : {1, 6, 9}) {
        SCOPED_TRACE(channels);
        FakeSpec spec;
        spec.channels = channels;
        Song(spec);
        // Has to follow Song, which sets the count back to 1. A count not used before makes the
        // player start over with the new file.
        music.startCount = ++starts;
        Frame(1);
        // The second frame, since the first one still ramps and would not give bare indexes.
        std::vector<float> o = Frame(2);
        if (channels == 9) {
            EXPECT_TRUE(o.empty());
            continue;
        }
        ASSERT_FALSE(o.empty());
        EXPECT_EQ(o[0], 739.0f);
        // One channel goes to both sides; of six, the first two are used, and the second reads
        // -739 - 1.
        EXPECT_EQ(o[1], channels == 1 ? 739.0f : -740.0f);
    }
}

TEST_F(Player, UnreadableFileIsSilent) {
    st.tracks.resize(4);
    st.tracks[3].path = "missing";
    music.song = 3;
    music.startCount = 1;
    EXPECT_TRUE(Frame(1).empty());
    EXPECT_TRUE(Frame(2).empty());
    // The second frame of the same start does not try the file again.
    EXPECT_EQ(opened.size(), 1u);
}

class Playlist : public Player {
protected:
    void Files(std::vector<std::pair<std::string, FakeSpec>> files, bool shuffled = false) {
        for (auto& [name, spec] : files) {
            specs[name] = spec;
            st.playlist.push_back(name);
        }
        // Adding one to the largest uint64_t gives 0, so this stands just before the first entry.
        st.orderPos = ~uint64_t(0);
        st.shuffle = shuffled;
    }
};

TEST_F(Playlist, CarriesFractionsSoTheAverageIsExact) {
    Files({{"a", {}}});
    // 10,001 frames: the exact total, 44100 x 512 x 262 / 8,000,000 a frame,
    // is 7,395,427.47 sample frames (over 10,000 it is a whole number, where
    // double rounding may fall either side).
    uint64_t total = 0;
    // Rounding each frame down by itself would give 739 x 10,001 = 7,390,739, which is 4,688 too
    // few. The total still fits in the file's 10,000,000 frames, so it never starts over.
    const uint64_t frames = 10001;
    for (uint64_t f = 0; f < frames; ++f) {
        st.RenderSongs(music, out);
        total += out.size() / 2;
    }
    // The product begins with a uint64_t, which keeps it all in 64 bits; 44100 x 512 x 262 alone
    // is too large for an int.
    EXPECT_EQ(total, frames * 44100 * 512 * 262 / 8000000);
    EXPECT_EQ(out[out.size() - 2], float(total - 1));
}

TEST_F(Playlist, RateFollowsEachFileAndTheShortFrameKeepsItsOwn) {
    FakeSpec a, b;
    a.length = 1000;
    b.rate = 48000;
    Files({{"a", a}, {"b", b}});
    st.RenderSongs(music, out);  // 739 of a
    EXPECT_EQ(st.rate, 44100);
    // The frame is not filled up from b, whose samples have another rate.
    st.RenderSongs(music, out);  // a's last 261, then a ends: short
    EXPECT_EQ(out.size() / 2, 261u);
    EXPECT_EQ(st.rate, 44100);
    st.RenderSongs(music, out);
    EXPECT_EQ(st.rate, 48000);
    double carry = 0.0;  // the fractions the first three frames leave
    uint64_t n = 0;
    // The carry goes 0.47, then 0.94; 48000 gives 804.86, and with the carry 805 frames instead of
    // 804. The short second frame still counts as a full 739 here.
    for (double rate : {44100.0, 44100.0, 48000.0}) {
        const double x = rate / port::kBoardFrameRate + carry;
        n = uint64_t(x);
        carry = x - double(n);
    }
    EXPECT_EQ(out.size() / 2, n);
    EXPECT_EQ(out[0], 0.0f);
}

TEST_F(Playlist, SkipsFilesItCannotReadOrOfTooManyChannels) {
    FakeSpec wide;
    wide.channels = 9;
    Files({{"wide", wide}, {"missing", {}}, {"c", {}}});
    // Files added it to both lists; taking it out of specs leaves a playlist entry that will not
    // open.
    specs.erase("missing");
    // Allows for a silent frame spent on each bad file before c is heard.
    for (int f = 0; f < 3 && out.empty(); ++f) st.RenderSongs(music, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(opened.back(), "c");
}

// Lines of standard error naming a file.
size_t LinesNaming(const std::string& err, const std::string& name) {
    size_t count = 0;
    for (size_t at = err.find("soundtrack: " + name + " "); at != std::string::npos;
         at = err.find("soundtrack: " + name + " ", at + 1))
        ++count;
    return count;
}

// A file the player cannot use is opened once and said once, however many
// frames go by; the files that work still play; loading the folder again
// tries it again.
TEST_F(Playlist, AFailedFileIsTriedAndSaidOnceUntilTheFolderIsLoaded) {
    FakeSpec wide, slow, empty, good;
    wide.channels = 9;
    slow.rate = 1;
    // Opens like any other file, and its totalFrames of 0 looks like an unknown length, so only a
    // read shows that it is empty.
    empty.length = 0;
    good.length = 100'000;
    const struct {
        const char* name;
        bool exists;
        FakeSpec spec;
        const char* said;
    } cases[] = {
        {"missing", false, {}, "is not a sound file this reads"},
        {"wide", true, wide, "has 9 channels"},
        {"slow", true, slow, "gives 1 samples a second"},
        {"empty", true, empty, "gives no sound"},
    };
    // A fresh player over the given files, run for 300 frames: the frames heard
    // and what it said.
    auto run = [&](std::vector<std::pair<std::string, FakeSpec>> files, const char* missing, std::string& err) {
        port::Soundtrack player;
        player.openDecoder = OpenFake;
        specs.clear();
        opened.clear();
        for (auto& [name, spec] : files) {
            specs[name] = spec;
            player.playlist.push_back(name);
        }
        player.orderPos = ~uint64_t(0);
        if (missing) specs.erase(missing);
        ::testing::internal::CaptureStderr();
        uint64_t heard = 0;
        for (int f = 0; f < 300; ++f) {
            player.RenderSongs(music, out);
            heard += out.size() / 2;
        }
        err = ::testing::internal::GetCapturedStderr();
        return heard;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        // The bad file comes first, so good is heard only if the player gets past it.
        const uint64_t heard = run({{c.name, c.spec}, {"good", good}}, c.exists ? nullptr : c.name, err);
        EXPECT_EQ(std::count(opened.begin(), opened.end(), c.name), 1);
        EXPECT_EQ(LinesNaming(err, c.name), 1u) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(LinesNaming(err, "good"), 0u) << err;
        // The good file plays over and over: 300 frames hold 2.2 of it.
        EXPECT_EQ(std::count(opened.begin(), opened.end(), "good"), 3);
        // 300 frames are at most 221,840 sample frames, which leaves room for about 29 silent ones
        // at file ends and skips.
        EXPECT_GT(heard, 200'000u);

        // Alone in its playlist, it leaves the player silent and idle.
        EXPECT_EQ(run({{c.name, c.spec}}, c.exists ? nullptr : c.name, err), 0u);
        EXPECT_EQ(LinesNaming(err, c.name), 1u) << err;
        EXPECT_EQ(opened.size(), 1u);
    }

    // Loading the folder again forgets what failed: a file fixed since plays.
    const std::string dir = ::testing::TempDir() + "/soundtrack_reload";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The folder needs a real file to be found, but its content does not matter, as OpenFake never
    // reads it.
    std::ofstream(dir + "/a.wav") << "x";
    specs.clear();
    opened.clear();
    // Loaded before the capture begins, so only what rendering says is counted.
    st.Load(dir, music, false);
    ::testing::internal::CaptureStderr();
    for (int f = 0; f < 10; ++f) st.RenderSongs(music, out);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(LinesNaming(::testing::internal::GetCapturedStderr(), opened[0]), 1u);
    EXPECT_TRUE(out.empty());
    // Uses the path as the player asked for it. The file would open now, yet it stays silent until
    // the next Load.
    specs[opened[0]] = good;
    for (int f = 0; f < 10; ++f) st.RenderSongs(music, out);
    EXPECT_TRUE(out.empty());
    st.Load(dir, music, false);
    st.RenderSongs(music, out);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(opened.size(), 2u);
    std::filesystem::remove_all(dir);
}

TEST_F(Player, AFailedSongFileIsSaidOnceAndTriedOnlyWhenTheSongStartsAgain) {
    FakeSpec wide;
    wide.channels = 9;
    Song(wide);
    ::testing::internal::CaptureStderr();
    // Each new start tries the file once more, three in all, but the message is not said again.
    for (uint32_t start = 1; start <= 3; ++start) {
        music.startCount = start;
        for (uint32_t f = 1; f <= 100; ++f) EXPECT_TRUE(Frame(f).empty());
    }
    EXPECT_EQ(LinesNaming(::testing::internal::GetCapturedStderr(), "song"), 1u);
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(Playlist, EachShuffledPassIsAPermutation) {
    FakeSpec tiny;
    tiny.length = 100;
    Files({{"x", tiny}, {"y", tiny}, {"z", tiny}}, true);
    for (int f = 0; f < 60; ++f) st.RenderSongs(music, out);
    // Six whole passes at least; each file is shorter than one board frame, so they go by quickly.
    ASSERT_GE(opened.size(), 18u);
    std::set<std::vector<std::string>> orders;
    // A last pass that is not complete is left out.
    for (size_t pass = 0; pass + 3 <= opened.size(); pass += 3) {
        std::vector<std::string> order(opened.begin() + std::ptrdiff_t(pass),
                                       opened.begin() + std::ptrdiff_t(pass + 3));
        // Kept before the sort below, which loses the order played.
        orders.insert(order);
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<std::string>{"x", "y", "z"}));
    }
    EXPECT_GT(orders.size(), 1u);  // passes are shuffled afresh
}

}  // namespace
