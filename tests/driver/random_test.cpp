// Seeded random images and commands: the driver ends every tick, the same seed
// gives the same writes, and a state saved in the middle of a song and loaded
// into a fresh driver gives the same writes afterwards.
#include <gtest/gtest.h>

#include <random>

#include "tests/driver/driver_harness.h"

namespace quillmar::test {
namespace {

constexpr int kTicks = 20000;

// An image that is random throughout, with a song table whose entries point
// at headers of every type and sequences made mostly of codes and notes.
std::vector<uint8_t> RandomImage(uint32_t seed) {
    std::mt19937 rng(seed);
    auto byte = [&] { return uint8_t(rng()); };
    SoundRomBuilder b(0x8000 + (rng() % 0x8000));
    for (size_t i = 0x40; i < b.rom.size(); ++i) b.rom[i] = byte();
    b.DspList({{0x10, 0}, {0xE3, 0}});
    b.Word(known_sound::kSampleTablePointer, uint16_t(0x6000 + rng() % 0x1000));
    for (uint32_t k = 0; k < 8; ++k) b.Word(known_sound::kBankTable + 2 * k, uint16_t(0x6800 + rng() % 0x800));
    std::vector<uint32_t> headers;
    b.cursor = 0x4100;
    for (int s = 0; s < 24; ++s) {
        static const uint8_t kTypes[] = {0x00, 0x05, 0x40, 0x7F, 0x80, 0x83, 0x8F, 0x90, 0x91, 0x92, 0x95};
        const uint8_t type = kTypes[rng() % sizeof kTypes];
        if (type >= 0x80) {
            std::vector<uint8_t> h(12);
            for (auto& v : h) v = byte();
            h[0] = type;
            h[3] = 0, h[4] = uint8_t(rng() % 40);  // durations the run can see end
            headers.push_back(b.Place(h));
            continue;
        }
        std::vector<std::pair<int, std::vector<uint8_t>>> channels;
        for (int k = 0; k < 16; ++k) {
            if (rng() % 3 != 0) continue;
            std::vector<uint8_t> seq;
            const int items = 4 + int(rng() % 24);
            for (int i = 0; i < items; ++i) {
                switch (rng() % 4) {
                    case 0: seq.push_back(uint8_t(rng() % 0x40)); break;  // wait
                    case 1: seq.insert(seq.end(), {uint8_t(0x80 | rng() % 0x40), byte(), uint8_t(rng() % 0x80)}); break;
                    default: seq.insert(seq.end(), {uint8_t(0xC0 + rng() % 0x3F), byte(), byte()}); break;
                }
            }
            seq.push_back(rng() % 2 ? 0xFF : 0xCE);  // end, or a random jump
            channels.push_back({k, seq});
        }
        if (b.cursor > 0x5E00) break;
        headers.push_back(b.SequenceHeader(type, channels));
    }
    b.SongTable(0x4000, byte(), byte(), headers);
    return b.rom;
}

struct RandomRun {
    DriverHarness h;
    std::mt19937 commands;
    explicit RandomRun(uint32_t seed) : h(RandomImage(seed)), commands(seed * 7 + 1) {
        h.shared[0xFFD] = 0x88;
        h.shared[0x00F] = 0xFF;
    }
    // One tick, with a random command now and then in the slot.
    void Tick(int tick) {
        if (tick == 40) h.shared[0xFFF] = 0xFF;
        if (commands() % 16 == 0 && h.shared[0x00F] == 0xFF) {
            for (int i = 0; i < 16; ++i) h.shared[i] = uint8_t(commands());
            if (commands() % 4 == 0)
                h.shared[0] = 0xFF, h.shared[1] = uint8_t(commands() % 16);
            else
                h.shared[0] = 0;
            h.shared[0x00F] = 0;
            h.shared[0xFFE] = uint8_t(commands() % 2);
        }
        h.driver->Tick();
    }
};

uint64_t Hash(const std::vector<Write>& writes) {
    uint64_t v = 1469598103934665603ull;
    for (const Write& w : writes) {
        for (uint64_t x : {uint64_t(w.reg), uint64_t(w.data), uint64_t(w.delay)}) v = (v ^ x) * 1099511628211ull;
    }
    return v;
}

TEST(DriverRandom, SameSeedSameWritesAndStatesResume) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RandomRun a(seed), b(seed);
        std::vector<uint8_t> saved;
        uint8_t savedShared[4096];
        std::mt19937 savedCommands;
        size_t writesAtSave = 0;
        for (int t = 0; t < kTicks; ++t) {
            a.Tick(t);
            b.Tick(t);
            if (t == kTicks / 2) {
                StateStream out = StateStream::ForWriting(saved);
                a.h.driver->Serialize(out);
                std::memcpy(savedShared, a.h.shared, sizeof savedShared);
                savedCommands = a.commands;
                writesAtSave = a.h.writes.size();
            }
        }
        EXPECT_GT(a.h.writes.size(), 1000u);
        EXPECT_EQ(Hash(a.h.writes), Hash(b.h.writes));

        RandomRun c(seed);
        std::memcpy(c.h.shared, savedShared, sizeof savedShared);
        StateStream in = StateStream::ForReading(saved);
        c.h.driver->Serialize(in);
        ASSERT_TRUE(in.ok);
        EXPECT_EQ(saved.size(), 3976u);
        c.commands = savedCommands;
        for (int t = kTicks / 2 + 1; t < kTicks; ++t) c.Tick(t);
        const std::vector<Write> tail(a.h.writes.begin() + ptrdiff_t(writesAtSave), a.h.writes.end());
        EXPECT_EQ(c.h.writes.size(), tail.size());
        EXPECT_EQ(Hash(c.h.writes), Hash(tail));
    }
}

// A ring index off a 16-byte command boundary would take a command across the
// ring's end: the block is refused and the running state kept.
TEST(DriverRandom, RingIndexOffACommandBoundaryIsRefused) {
    for (size_t field : {offsetof(SoundDriverState, ringWrite), offsetof(SoundDriverState, ringRead)}) {
        DriverHarness h(RandomImage(7));
        std::vector<uint8_t> block;
        StateStream out = StateStream::ForWriting(block);
        h.driver->Serialize(out);
        block[4 + field] = 0x31;
        h.driver->state.ringWrite = 0x20;
        h.driver->state.ringRead = 0x10;
        StateStream in = StateStream::ForReading(block);
        h.driver->Serialize(in);
        EXPECT_FALSE(in.ok) << field;
        EXPECT_EQ(+h.driver->state.ringWrite, 0x20) << field;
        EXPECT_EQ(+h.driver->state.ringRead, 0x10) << field;
    }
}

// Whatever a loaded block holds, the driver stays inside its buffers and ends
// every tick (the sanitizers watch the first; the run ending shows the second).
TEST(DriverRandom, RandomStatesRunSafely) {
    std::mt19937 rng(99);
    for (int round = 0; round < 20; ++round) {
        DriverHarness h(RandomImage(100 + round));
        std::vector<uint8_t> block(4 + sizeof(SoundDriverState));
        for (auto& v : block) v = uint8_t(rng());
        const uint32_t tag = SoundDriver::kStateTag;
        std::memcpy(block.data(), &tag, 4);
        block[4 + offsetof(SoundDriverState, ringWrite)] &= 0xF0;
        block[4 + offsetof(SoundDriverState, ringRead)] &= 0xF0;
        StateStream in = StateStream::ForReading(block);
        h.driver->Serialize(in);
        ASSERT_TRUE(in.ok);
        h.driver->state.startCountdown = 0;
        h.driver->state.tickSkip = 0;
        h.driver->state.started = 1;
        for (int t = 0; t < 400; ++t) {
            for (int i = 0; i < 16; ++i) h.shared[i] = uint8_t(rng());
            h.shared[0xFFD] = 0x88;
            h.driver->Tick();
            h.driver->Step(int32_t(1 + t % 3));
        }
    }
}

}  // namespace
}  // namespace quillmar::test
