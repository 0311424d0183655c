// Each dependency does the job we take it for, on Linux and under wine.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include "core/base/files.h"
#include "soundtrack/decoders/decoder_libs.h"
#include "stb_vorbis.h"

namespace {

// Gives each library or tool a small job whose answer is known beforehand and compares the
// outcome. SDL resamples a short tone and then plays it on a dummy device, zlib packs and unpacks
// a string, the audio decoders read half a second of sound to its end, and the tool chains' output
// is matched byte for byte. Input files come from SMOKE_DIR through one helper, which passes on no
// read error, so callers judge by the bytes they get. The tests share no state and run in any
// order.
std::vector<uint8_t> Slurp(const std::string& name) {
    std::vector<uint8_t> data;
    quillmar::ReadFile(std::string(SMOKE_DIR) + "/" + name, data);
    return data;
}

TEST(Dependencies, SdlAudioStreamWithDummyDrivers) {
    // Hints go before SDL_Init, which picks the drivers; the dummies let the test run with no
    // display or sound card.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) << SDL_GetError();
    SDL_AudioSpec board{SDL_AUDIO_S16, 2, 24038};
    SDL_AudioSpec device{SDL_AUDIO_S16, 2, 48000};
    SDL_AudioStream* stream = SDL_CreateAudioStream(&board, &device);
    ASSERT_NE(stream, nullptr) << SDL_GetError();
    EXPECT_TRUE(SDL_SetAudioStreamFrequencyRatio(stream, 1.02f));
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamFrequencyRatio(stream), 1.02f);
    EXPECT_TRUE(SDL_SetAudioStreamGain(stream, 0.5f));
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(stream), 0.5f);
    // 2400 stereo frames: i / 2 gives left and right the same sample, and 4800 samples of 2 bytes
    // make 9600 bytes.
    std::vector<int16_t> tone(2 * 2400);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i / 2) * 0.1));
    ASSERT_TRUE(SDL_PutAudioStreamData(stream, tone.data(), int(tone.size() * 2)));
    // The resampler holds back its last input until more comes; flushing releases it. About 2400 *
    // 48000 / 24038 / 1.02 = 4698 frames are due, and the bound of 14400 bytes asks for 3600.
    ASSERT_TRUE(SDL_FlushAudioStream(stream));
    // Twice the rate, slowed a little by the ratio: roughly twice the frames come out.
    EXPECT_GT(SDL_GetAudioStreamAvailable(stream), int(tone.size() * 2 * 3 / 2));
    SDL_DestroyAudioStream(stream);

    // The output path: a stream bound to the (dummy) playback device.
    SDL_AudioStream* out = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &board, nullptr, nullptr);
    ASSERT_NE(out, nullptr) << SDL_GetError();
    // A device opened this way starts paused.
    EXPECT_TRUE(SDL_ResumeAudioStreamDevice(out));
    EXPECT_TRUE(SDL_PutAudioStreamData(out, tone.data(), int(tone.size() * 2)));
    // This also closes the device, which was opened together with the stream.
    SDL_DestroyAudioStream(out);
    SDL_Quit();
}

TEST(Dependencies, ZlibRawDeflateRoundTripAndCrc) {
    std::string text(5000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
    // Room for the worst case, so that a single Z_FINISH call can end the stream.
    std::vector<uint8_t> packed(compressBound(uLong(text.size())));
    z_stream z{};
    // Negative window bits mean raw deflate, without zlib's header and checksum; inflate has to be
    // given the same -15.
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(text.data());
    z.avail_in = uInt(text.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);

    std::string back(text.size(), 0);
    z_stream u{};
    ASSERT_EQ(inflateInit2(&u, -15), Z_OK);
    u.next_in = packed.data();
    u.avail_in = uInt(packed.size());
    u.next_out = reinterpret_cast<Bytef*>(back.data());
    u.avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&u, Z_FINISH), Z_STREAM_END);
    inflateEnd(&u);
    EXPECT_EQ(back, text);
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>("123456789"), 9), 0xCBF43926u);
}

TEST(Dependencies, DecodersOpenFilesMadeByDebianTools) {
    std::vector<uint8_t> ogg = Slurp("tone.wav.ogg");
    ASSERT_FALSE(ogg.empty());
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // Returns frames per channel, or a negative number on failure, which the range check below
    // catches; the samples are malloc'ed and ours to free.
    int frames = stb_vorbis_decode_memory(ogg.data(), int(ogg.size()), &channels, &rate, &pcm);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    EXPECT_NEAR(frames, 22050, 100);
    std::free(pcm);

    // Each through the streaming entry the soundtrack plays it by, read to its end.
    struct Case {
        const char* file;
        void* (*open)(const char* path, unsigned* rate, unsigned* channels, uint64_t* total);
        uint64_t (*read)(void* decoder, float* out, uint64_t frames);
        void (*close)(void* decoder);
        uint64_t minFrames, maxFrames;
    } cases[] = {
        {"tone.wav", WavOpenFile, WavRead, WavClose, 22050, 22050},
        {"tone.wav.flac",
         [](const char* path, unsigned* rate, unsigned* channels, uint64_t* total) {
             // FLAC's opener also takes a metadata callback and its user pointer; a lambda without
             // captures still converts to the plain function pointer the table needs.
             return FlacOpenFile(
                 path, [](void*, uint32_t, const void*, uint32_t) {}, nullptr, rate, channels, total);
         },
         FlacRead, FlacClose, 22050, 22050},
        {"tone.wav.mp3", Mp3OpenFile, Mp3Read, Mp3Close, 22050, 26000},  // the encoder pads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(SMOKE_DIR) + "/" + c.file;
        unsigned ch = 0, hz = 0;
        uint64_t total = 0;
        void* decoder = c.open(path.c_str(), &hz, &ch, &total);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(ch, 2u);
        EXPECT_EQ(hz, 44100u);
        std::vector<float> block(4096 * 2);
        uint64_t n = 0;
        while (const uint64_t got = c.read(decoder, block.data(), 4096)) n += got;
        c.close(decoder);
        EXPECT_GE(n, c.minFrames);
        EXPECT_LE(n, c.maxFrames);
    }
}

TEST(Dependencies, ProcessorToolChainsAssembleRawBinaries) {
    // The whole file is compared, so a header or padding added by the linker fails too.
    EXPECT_EQ(Slurp("smoke_m68k.bin"), (std::vector<uint8_t>{0x70, 0x05, 0x4E, 0x75}));
    EXPECT_EQ(Slurp("smoke_z80.bin"), (std::vector<uint8_t>{0x3E, 0x05, 0xC9}));
}

}  // namespace
