// WAV dumps: the header's fields from the format's rule, the samples after it,
// and the stop at the size a RIFF file can count.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/run/wav_file.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into a sign
// bit. Bytes E6 5D 00 00 give 0x5DE6, which is 24038. There is no bounds check: four bytes must
// exist from `at` on.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A whole dump through the stream the runs write: open, the samples, finish.
template <typename Sample>
bool WriteDump(const std::string& path, const std::vector<Sample>& samples, uint32_t rate = port::kBoardSampleRate) {
    port::WavStream<Sample> dump;
    std::string error;
    // The chain stops at the first step that fails, so a dump that did not open is neither
    // appended to nor finished.
    if (dump.Open(path, error) && dump.Append(samples.data(), samples.size(), "--dump") && dump.Finish(rate, error))
        return true;
    // Open and Finish report through `error`, but Append is not given it. An empty `error`
    // therefore means the append failed, and the reason is taken from the stream.
    std::fprintf(stderr, "%s\n", error.empty() ? dump.Error().c_str() : error.c_str());
    return false;
}

// The values a header is checked against. dataBytes counts bytes, not samples or frames: six
// 16-bit samples are 12.
struct Expected {
    uint16_t format;
    uint32_t rate;
    uint16_t bits;
    uint32_t dataBytes;
};

// Every field of the header from the format, rate, sample width and data size.
void CheckHeader(const std::vector<uint8_t>& f, const Expected& e) {
    // Ends the check before the reads below run past the end of a short file.
    ASSERT_GE(f.size(), 44u);
    // Two channels of bits / 8 bytes each: 16 bits give 4 bytes a frame.
    const uint16_t frameBytes = uint16_t(2 * e.bits / 8);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, so a 44-byte header adds 36 to the
    // data.
    EXPECT_EQ(Le32(f, 4), e.dataBytes + 36);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(f, 16), 16u);
    EXPECT_EQ(Le16(f, 20), e.format);
    EXPECT_EQ(Le16(f, 22), 2);
    EXPECT_EQ(Le32(f, 24), e.rate);
    EXPECT_EQ(Le32(f, 28), e.rate * frameBytes);
    EXPECT_EQ(Le16(f, 32), frameBytes);
    EXPECT_EQ(Le16(f, 34), e.bits);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(Le32(f, 40), e.dataBytes);
    // Nothing may follow the samples, and the size in the header must be what is really on disk.
    EXPECT_EQ(f.size(), 44u + e.dataBytes);
}

// Float samples: a format chunk of 18 bytes whose extension size is 0, then
// a fact chunk with the frame count, then the data at 58.
void CheckFloatHeader(const std::vector<uint8_t>& f, uint32_t rate, uint32_t dataBytes) {
    ASSERT_GE(f.size(), 58u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    // Taken from the real file length here: 50 bytes of header after the first 8, plus the data.
    EXPECT_EQ(Le32(f, 4), f.size() - 8);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(f, 16), 18u);
    EXPECT_EQ(Le16(f, 20), 3);
    EXPECT_EQ(Le16(f, 22), 2);
    EXPECT_EQ(Le32(f, 24), rate);
    // A stereo float frame is two samples of 4 bytes, hence the 8 here, in the block size and in
    // the frame count.
    EXPECT_EQ(Le32(f, 28), rate * 8);
    EXPECT_EQ(Le16(f, 32), 8);
    EXPECT_EQ(Le16(f, 34), 32);
    EXPECT_EQ(Le16(f, 36), 0);
    EXPECT_EQ(std::string(f.begin() + 38, f.begin() + 42), "fact");
    EXPECT_EQ(Le32(f, 42), 4u);
    EXPECT_EQ(Le32(f, 46), dataBytes / 8);
    EXPECT_EQ(std::string(f.begin() + 50, f.begin() + 54), "data");
    EXPECT_EQ(Le32(f, 54), dataBytes);
    EXPECT_EQ(f.size(), 58u + dataBytes);
}

TEST(WavFile, TheBoardsSoundIsSixteenBitPcmAt24038) {
    TempDir dir;
    // The values cover both ends of the range and the sign. 258 is 0x0102, whose two bytes differ,
    // so swapped bytes would show.
    std::vector<int16_t> samples = {1, -1, 32767, -32768, 0, 258};
    ASSERT_TRUE(WriteDump(dir.File("a.wav"), samples));
    const std::vector<uint8_t> f = ReadAll(dir.File("a.wav"));
    CheckHeader(f, {1, 24038, 16, 12});
    // A literal beside the computed check in CheckHeader: 24038 frames of 4 bytes are 96152 bytes
    // a second.
    EXPECT_EQ(Le32(f, 28), 96152u);
    EXPECT_EQ(Le16(f, 44 + 2), 0xFFFF);
    EXPECT_EQ(Le16(f, 44 + 10), 258);
}

TEST(WavFile, TheSoundtrackIsFloatAtItsOwnRate) {
    TempDir dir;
    std::vector<float> samples = {0.5f, -0.25f, 1.0f, 0.0f};
    ASSERT_TRUE(WriteDump(dir.File("s.wav"), samples, 44100));
    const std::vector<uint8_t> f = ReadAll(dir.File("s.wav"));
    CheckFloatHeader(f, 44100, 16);
    float first = 0, last = 0;
    std::memcpy(&first, &f[58], 4);
    // Sample 3 starts 3 * 4 = 12 bytes into the data.
    std::memcpy(&last, &f[58 + 12], 4);
    EXPECT_EQ(first, 0.5f);
    EXPECT_EQ(last, 0.0f);
}

TEST(WavFile, AnEmptyDumpIsAHeaderAlone) {
    TempDir dir;
    // Append is still called, with a count of 0, and has to succeed for the header to be finished.
    ASSERT_TRUE(WriteDump(dir.File("e.wav"), std::vector<int16_t>{}));
    CheckHeader(ReadAll(dir.File("e.wav")), {1, 24038, 16, 0});
}

TEST(WavFile, TheLimitKeepsTheRiffSizeInThirtyTwoBitsOnWholeFrames) {
    // Together with the next two checks this pins one value, the largest multiple of 8 that still
    // fits: 4294967256 + 36 is 4294967292, and 8 more would pass 0xFFFFFFFF.
    EXPECT_LE(port::kWavDataLimit + 36, 0xFFFFFFFFull);
    EXPECT_GT(port::kWavDataLimit + 36 + 8, 0xFFFFFFFFull);
    // A multiple of 8 is whole frames for both sample types, 4 bytes for 16-bit stereo and 8 for
    // float stereo.
    EXPECT_EQ(port::kWavDataLimit % 8, 0u);
    // The float header is 58 bytes: the RIFF size is the data and 50.
    EXPECT_LE(port::kFloatWavDataLimit + 50, 0xFFFFFFFFull);
    // The same bound with 50 bytes of header gives 4294967240, 16 less than the 16-bit limit.
    EXPECT_GT(port::kFloatWavDataLimit + 50 + 8, 0xFFFFFFFFull);
    EXPECT_EQ(port::kFloatWavDataLimit % 8, 0u);
    // A new stream must start with the limit of its own sample type, since the two headers differ
    // in length.
    EXPECT_EQ(port::WavStream<float>().limitBytes, port::kFloatWavDataLimit);
    EXPECT_EQ(port::WavStream<int16_t>().limitBytes, port::kWavDataLimit);
}

TEST(WavFile, ADumpStopsAtItsLimitAndSaysSoOnce) {
    TempDir dir;
    port::WavStream<int16_t> dump;
    dump.limitBytes = 20;  // five stereo frames
    std::string error;
    ASSERT_TRUE(dump.Open(dir.File("l.wav"), error));
    const int16_t chunk[6] = {1, 2, 3, 4, 5, 6};
    ::testing::internal::CaptureStderr();
    // Of the 20 bytes, this call takes 12, the second takes the 8 that are left and the third
    // takes none. Reaching the limit is not an error, so all three return true.
    EXPECT_TRUE(dump.Append(chunk, 6, "--audio-dump"));
    EXPECT_TRUE(dump.Append(chunk, 6, "--audio-dump"));
    EXPECT_TRUE(dump.Append(chunk, 6, "--audio-dump"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(dump.Full());
    // The whole captured text is compared, so a second notice from the third append would fail
    // here.
    EXPECT_EQ(said, "--audio-dump: the WAV file is full (20 bytes of sound); the rest of the run is left out\n");
    ASSERT_TRUE(dump.Finish(port::kBoardSampleRate, error));
    const std::vector<uint8_t> f = ReadAll(dir.File("l.wav"));
    CheckHeader(f, {1, 24038, 16, 20});
    // Six samples from the first append, then the first four of the second.
    const int16_t expected[10] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(int16_t(Le16(f, 44 + 2 * i)), expected[i]) << i;

    port::WavStream<float> floats;
    // 20 bytes are not a whole number of 8-byte frames; the last 4 stay unused, so 4 of the 6
    // samples are kept.
    floats.limitBytes = 20;  // two whole stereo float frames
    ASSERT_TRUE(floats.Open(dir.File("f.wav"), error));
    const float samples[6] = {1, 2, 3, 4, 5, 6};
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(floats.Append(samples, 6, "--soundtrack-dump"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(floats.Samples(), 4u);
}

// Silence goes through the same limit as sound, in pieces of any size.
TEST(WavFile, SilenceIsZerosUpToTheLimit) {
    TempDir dir;
    port::WavStream<float> dump;
    dump.limitBytes = 8 * 1000;  // a thousand stereo frames
    std::string error;
    ASSERT_TRUE(dump.Open(dir.File("z.wav"), error));
    const float one[2] = {0.5f, -0.5f};
    ASSERT_TRUE(dump.Append(one, 2, "--soundtrack-dump"));
    // The count is in samples, not frames: 2 + 1200 gives the 1202 below.
    ASSERT_TRUE(dump.AppendSilence(1200, "--soundtrack-dump"));
    EXPECT_EQ(dump.Samples(), 1202u);
    ::testing::internal::CaptureStderr();
    // Only 798 of these 5000 fit, as 8000 bytes hold 2000 float samples.
    ASSERT_TRUE(dump.AppendSilence(5000, "--soundtrack-dump"));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dump.Samples(), 2000u);
    ASSERT_TRUE(dump.Finish(48000, error));
    const std::vector<uint8_t> f = ReadAll(dir.File("z.wav"));
    CheckFloatHeader(f, 48000, 8000);
    float first = 0;
    std::memcpy(&first, &f[58], 4);
    EXPECT_EQ(first, 0.5f);
    // 0.0f is four zero bytes, so the silence can be checked bytewise after the one sounding
    // frame. The fatal form stops at the first wrong byte instead of reporting thousands.
    for (size_t at = 58 + 8; at < f.size(); ++at) ASSERT_EQ(f[at], 0) << at;
}

TEST(WavFile, AFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    // The folder `no` is never made, so opening the file fails with ENOENT.
    const std::string path = dir.File("no/such.wav");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteDump(path, std::vector<int16_t>{1, 2}));
    // The system's own text for ENOENT is used, as its wording depends on the platform.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot write " + path + " (" + std::string(std::strerror(ENOENT)) + ")\n");
}

}  // namespace
}  // namespace port_test
