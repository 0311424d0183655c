// The four decoders over files made by Debian's encoders: sniffing, loop tags,
// exact lossless decoding, seeks that agree with a linear read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/base/files.h"
#include "soundtrack/decoder.h"

namespace {

std::string Fixture(const char* name) { return std::string(SOUNDTRACK_FIXTURES) + "/" + name; }

std::vector<char> Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The 16-bit source as the floats a decoder gives: sample / 32768.
std::vector<float> SourceFloats() {
    std::vector<char> raw = Bytes(Fixture("src.raw"));
    std::vector<float> out(raw.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t s;
        std::memcpy(&s, raw.data() + 2 * i, 2);
        out[i] = float(s) / 32768.0f;
    }
    return out;
}

std::vector<float> ReadAll(port::Decoder& d) {
    std::vector<float> all, chunk(1000 * size_t(d.channels));
    for (;;) {
        uint64_t got = d.Read(chunk.data(), 1000);
        all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got * uint64_t(d.channels)));
        if (got < 1000) return all;
    }
}

struct Sniff {
    const char* file;
    bool opens;
    int32_t channels;
    int64_t totalFrames;  // -1: not checked
};

TEST(Decoders, ChoosesByContentsNotName) {
    const Sniff cases[] = {
        {"tone.wav", true, 2, 88200},      {"wav_named.mp3", true, 2, 88200}, {"mono.wav", true, 1, 88200},
        {"tone.flac", true, 2, 88200},     {"tone.ogg", true, 2, 88200},      {"plain.mp3", true, 2, 88200},
        {"mp3_named.wav", true, 2, 88200}, {"id3.mp3", true, 2, 88200},       {"short.ogg", false, 0, 0},
        {"opus.ogg", false, 0, 0},         {"no such file.ogg", false, 0, 0},
    };
    for (const Sniff& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = port::OpenDecoder(Fixture(c.file));
        ASSERT_EQ(d != nullptr, c.opens);
        if (!d) continue;
        EXPECT_EQ(d->rate, 44100);
        EXPECT_EQ(d->channels, c.channels);
        EXPECT_EQ(d->totalFrames, c.totalFrames);
    }
}

TEST(Decoders, WavAndFlacDecodeExactlyAndMp3HasNoLoop) {
    const std::vector<float> source = SourceFloats();
    for (const char* name : {"tone.wav", "tone.flac"}) {
        SCOPED_TRACE(name);
        auto d = port::OpenDecoder(Fixture(name));
        ASSERT_TRUE(d);
        EXPECT_EQ(ReadAll(*d), source);
    }
    auto mp3 = port::OpenDecoder(Fixture("plain.mp3"));
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->loopStart, -1);
    EXPECT_EQ(mp3->loopEnd, -1);
}

// LAME puts a delay before the sound and padding after it, and says both in
// its tag; the decoder adds a lag of its own. An MP3's sound must start at
// frame 0 and end where the WAV it was made from ends, whatever the frame size
// (MPEG-1, MPEG-2), the channels, the bit rate mode or a tag before the stream.
TEST(Decoders, Mp3StartsAndEndsWhereItsWavDoes) {
    const struct {
        const char* mp3;
        const char* wav;
    } cases[] = {
        {"noise.mp3", "noise.wav"},
        {"noise_vbr_id3.mp3", "noise.wav"},
        {"noise_mono.mp3", "noise_mono.wav"},
        {"noise22.mp3", "noise22.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mp3);
        auto mp3 = port::OpenDecoder(Fixture(c.mp3));
        auto wav = port::OpenDecoder(Fixture(c.wav));
        ASSERT_TRUE(mp3 && wav);
        ASSERT_EQ(mp3->rate, wav->rate);
        ASSERT_EQ(mp3->channels, wav->channels);
        EXPECT_EQ(mp3->totalFrames, wav->totalFrames);
        const std::vector<float> a = ReadAll(*mp3), b = ReadAll(*wav);
        EXPECT_EQ(a.size(), b.size());
        // The lag at which the MP3 best matches the WAV, over a second of noise
        // away from either end: the encoder's and the decoder's delays together
        // are some 2,000 frames, the search reaches past them both ways.
        const int ch = wav->channels;
        const ptrdiff_t frames = ptrdiff_t(b.size()) / ch, from = 4000, to = frames - 4000;
        ptrdiff_t bestLag = 0;
        double best = -1e300;
        for (ptrdiff_t lag = -3000; lag <= 3000; ++lag) {
            double sum = 0.0;
            for (ptrdiff_t i = from; i < to; i += 5) {
                const ptrdiff_t j = i + lag;
                if (j < 0 || (j + 1) * ch > ptrdiff_t(a.size())) continue;
                sum += double(a[size_t(j * ch)]) * double(b[size_t(i * ch)]);
            }
            if (sum > best) best = sum, bestLag = lag;
        }
        EXPECT_EQ(bestLag, 0);
        // And at that lag it is the same sound, within what the coding loses.
        double error = 0.0, power = 0.0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            error += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
            power += double(b[i]) * b[i];
        }
        EXPECT_LT(error, 0.05 * power);
    }
}

TEST(Decoders, VorbisMatchesTheReferenceDecoder) {
    auto d = port::OpenDecoder(Fixture("tone.ogg"));
    ASSERT_TRUE(d);
    std::vector<float> ours = ReadAll(*d);
    std::vector<char> wav = Bytes(Fixture("tone_ogg_reference.wav"));
    ASSERT_GT(wav.size(), 44u);
    const size_t samples = (wav.size() - 44) / 2;
    ASSERT_EQ(ours.size(), samples);
    double worst = 0.0;
    for (size_t i = 0; i < samples; ++i) {
        int16_t s;
        std::memcpy(&s, wav.data() + 44 + 2 * i, 2);
        // The reference writes 16 bits: allow its rounding on top of the bound.
        worst = std::max(worst, std::fabs(double(std::clamp(ours[i], -1.0f, 32767.0f / 32768.0f)) - s / 32768.0));
    }
    EXPECT_LT(worst, 1e-4 + 1.0 / 32768.0);
}

TEST(Decoders, LoopTagsFromVorbisAndFlacFiles) {
    struct Case {
        const char* file;
        int64_t loopStart, loopEnd;
    } cases[] = {
        {"tone.ogg", 44100, 44100 + 88200},
        {"tone.flac", 44100, 44100 + 22050},
        // lower-case key applies; LOOPLENGTH after LOOPEND wins
        {"tagged_late.flac", 2000, 3000},
        // "LOOPSTART =5" has a blank in its key; loopend in lower case applies
        {"blank_key.ogg", -1, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = port::OpenDecoder(Fixture(c.file));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->loopStart, c.loopStart);
        EXPECT_EQ(d->loopEnd, c.loopEnd);
    }
}

struct TagDecoder : port::Decoder {
    bool Seek(uint64_t) override { return false; }
    uint64_t Read(float*, uint64_t) override { return 0; }
};

TEST(Decoders, LoopTagRules) {
    struct Case {
        std::vector<const char*> comments;
        int64_t loopStart, loopEnd;
    } cases[] = {
        {{"LOOPSTART=44100", "LOOPLENGTH=88200"}, 44100, 132300},
        {{"loopstart=7"}, 7, -1},
        {{"LOOPSTART =7"}, -1, -1},
        {{"LOOPSTART=2000", "LOOPEND=500000", "LOOPLENGTH=1000"}, 2000, 3000},
        {{"LOOPSTART=2000", "LOOPLENGTH=1000", "LOOPEND=500000"}, 2000, 500000},
        {{"LOOPLENGTH=1000"}, -1, -1},
        {{"LOOPSTART=10", "LOOPLENGTH=-1"}, 10, -1},
        {{"LOOPSTART=10", "LOOPEND=-7"}, 10, 15},
        {{"LOOPSTART=  +12xyz"}, 12, -1},
        {{"LOOPSTART=abc"}, 0, -1},
        {{"LOOPSTART=3", "LOOPSTART=4"}, 4, -1},
        {{"", "LOOPSTART", "TITLE=x"}, -1, -1},
        // figures that do not fit in 64 bits are no loop points
        {{"LOOPSTART=99999999999999999999"}, -1, -1},
        {{"LOOPSTART=9223372036854775807", "LOOPLENGTH=9223372036854775806"}, 9223372036854775807, -1},
        {{"LOOPSTART=1", "LOOPLENGTH=9223372036854775807"}, 1, -1},
        {{"LOOPSTART=1", "LOOPLENGTH=-9223372036854775808"}, 1, -1},
    };
    for (const Case& c : cases) {
        TagDecoder d;
        for (const char* comment : c.comments) port::ApplyLoopTag(d, comment, std::strlen(comment));
        port::ResolveLoopLength(d);
        SCOPED_TRACE(c.comments.empty() ? "" : c.comments[0]);
        EXPECT_EQ(d.loopStart, c.loopStart);
        EXPECT_EQ(d.loopEnd, c.loopEnd);
    }
}

TEST(Decoders, VorbisCommentBlockIsWalkedWithinItsBounds) {
    // vendor "v", two comments, the second claiming more bytes than the block has
    const unsigned char block[] = {1,   0,   0,   0,   'v', 2,   0,   0,   0,   11,  0, 0, 0, 'L', 'O',
                                   'O', 'P', 'S', 'T', 'A', 'R', 'T', '=', '9', 200, 0, 0, 0, 'L', 'O'};
    TagDecoder d;
    port::OnFlacMetadata(&d, 4, block, sizeof block);
    EXPECT_EQ(d.loopStart, 9);
    TagDecoder other;
    port::OnFlacMetadata(&other, 3, block, sizeof block);  // not a comment block
    EXPECT_EQ(other.loopStart, -1);
}

TEST(Decoders, SeekThenReadEqualsLinearRead) {
    // The MP3s span bit rates whose reservoir reaches back one to several
    // frames, and a tagged file whose first frame is not at the file's start.
    for (const char* name : {"tone.wav", "tone.flac", "tone.ogg", "plain.mp3", "id3.mp3", "low.mp3", "vbr.mp3"}) {
        SCOPED_TRACE(name);
        auto linear = port::OpenDecoder(Fixture(name));
        ASSERT_TRUE(linear);
        std::vector<float> all = ReadAll(*linear);
        const int ch = linear->channels;
        const uint64_t total = all.size() / size_t(ch);
        auto expectFrom = [&](port::Decoder& d, uint64_t at) {
            std::vector<float> got(500 * size_t(ch));
            ASSERT_EQ(d.Read(got.data(), 500), 500u) << "from " << at;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], all[size_t(at) * size_t(ch) + i], 1e-6) << "from " << at << " at " << i;
        };
        for (uint64_t at : {uint64_t(0), uint64_t(1), uint64_t(12345), uint64_t(44100), uint64_t(80000)}) {
            auto d = port::OpenDecoder(Fixture(name));
            ASSERT_TRUE(d->Seek(at));
            expectFrom(*d, at);
        }
        // One decoder jumping about as the player does: back, forward, within
        // the frame just read, and onto MP3 frame edges.
        auto d = port::OpenDecoder(Fixture(name));
        for (uint64_t at : {uint64_t(80000), uint64_t(12345), uint64_t(12845), uint64_t(12900), uint64_t(60000),
                            uint64_t(1152), uint64_t(1151), uint64_t(2304), uint64_t(total - 500), uint64_t(3)}) {
            ASSERT_TRUE(d->Seek(at)) << at;
            expectFrom(*d, at);
        }
        if (std::string(name).find(".mp3") != std::string::npos) {
            // The end is a place to seek to; past it is none.
            float frame[8];
            ASSERT_TRUE(d->Seek(total));
            EXPECT_EQ(d->Read(frame, 1), 0u);
            EXPECT_FALSE(d->Seek(total + 1));
        }
    }
}

TEST(Decoders, Rf64HeaderOpensAsWav) {
    // RF64 keeps its sizes in a ds64 chunk; the 32-bit fields hold all ones.
    std::vector<unsigned char> file;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back((v >> (8 * i)) & 0xFF);
    };
    auto put64 = [&](uint64_t v) {
        put32(uint32_t(v));
        put32(uint32_t(v >> 32));
    };
    auto tag = [&](const char* t) { file.insert(file.end(), t, t + 4); };
    const uint32_t frames = 100, dataBytes = frames * 4;
    tag("RF64");
    put32(0xFFFFFFFF);
    tag("WAVE");
    tag("ds64");
    put32(28);
    put64(4 + 36 + 24 + 8 + dataBytes);
    put64(dataBytes);
    put64(frames);
    put32(0);
    tag("fmt ");
    put32(16);
    put32(1 | (2 << 16));
    put32(48000);
    put32(48000 * 4);
    put32(4 | (16 << 16));
    tag("data");
    put32(0xFFFFFFFF);
    for (uint32_t i = 0; i < frames; ++i) put32((i * 100) | ((0x10000 - i * 100) << 16));
    const std::string path = ::testing::TempDir() + "/rf64_named.ogg.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    auto d = port::OpenDecoder(path);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rate, 48000);
    EXPECT_EQ(d->channels, 2);
    EXPECT_EQ(d->totalFrames, frames);
    std::vector<float> out = ReadAll(*d);
    ASSERT_EQ(out.size(), 2u * frames);
    EXPECT_EQ(out[2 * 7], 700 / 32768.0f);
    EXPECT_EQ(out[2 * 7 + 1], -700 / 32768.0f);
    std::remove(path.c_str());
}

// A UTF-8 path with letters outside ASCII opens on every platform, whichever
// library reads the file.
TEST(Decoders, OpenFilesNamedOutsideAscii) {
    for (const char* name : {"tone.ogg", "tone.flac", "plain.mp3", "tone.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = ::testing::TempDir() + "/can\xC3\xA7\xC3\xA3o \xE2\x82\xAC " + name;
        std::vector<char> bytes = Bytes(Fixture(name));
        std::FILE* f = quillmar::OpenFile(path, "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        auto d = port::OpenDecoder(path);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->rate, 44100);
        float frame[2];
        EXPECT_EQ(d->Read(frame, 1), 1u);
        d.reset();
        std::filesystem::remove(quillmar::PathFromUtf8(path));
    }
}

}  // namespace
