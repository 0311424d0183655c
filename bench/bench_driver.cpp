// The native sound driver: one channel update with all 32 channels busy
// (16 effects over 16 music channels, each with an instrument, vibrato and
// tremolo, so every voice writes its volume and pitch). One update stands
// for four 250 Hz ticks of the board; x_realtime is emulated time over time.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/driver/sound_driver.h"
#include "tests/driver/sound_rom_builder.h"

namespace {

using namespace quillmar;
using quillmar::test::SoundRomBuilder;

std::vector<uint8_t> BusyImage() {
    SoundRomBuilder b;
    b.Bank(0, 0x4800);
    b.Instrument(0, 0, 0x8001, 0, 1, 2, 3, 4, 5);
    b.SampleTable(0x4A00);
    b.Sample(1, 1, 0x1000, 0x1800, 0x2000, 0);
    for (uint32_t i = 0; i < 128; ++i) {
        b.TableEntry(known_sound::kVolumes, i, 0x3FFF);
        b.TableEntry(known_sound::kExpression, i, 0xFFFF);
        b.TableEntry(known_sound::kLevels, i, 0xC000);
        b.TableEntry(known_sound::kAttackRates, i, 0x0100);
        b.TableEntry(known_sound::kDecayRates, i, 0x0010);
        b.TableEntry(known_sound::kLfoSpeeds, i, 0x0777);
        b.TableEntry(known_sound::kVibratoDepths, i, 0x0123);
        b.TableEntry(known_sound::kTremoloDepths, i, 0x4567);
    }
    const std::vector<uint8_t> voice = {0xC4, 0x00, 0xE1, 0x01, 0xC5, 0x01, 0xE2, 0x01,
                                        0xC6, 0x01, 0x81, 0x30, 0x7F, 0x7F, 0x7F, 0x7F};
    std::vector<std::pair<int, std::vector<uint8_t>>> channels;
    for (int k = 0; k < 16; ++k) channels.push_back({k, voice});
    const uint32_t song = b.SequenceHeader(0x00, channels);
    const uint32_t effect = b.SequenceHeader(0x40, channels);
    b.SongTable(0x4000, 0, 0, {song, effect});
    return b.rom;
}

void BM_DriverUpdateAllChannelsBusy(benchmark::State& state) {
    const std::vector<uint8_t> rom = BusyImage();
    uint8_t shared[4096] = {};
    uint64_t writes = 0;
    SoundDriver driver(rom.data(), rom.size(), shared, [&writes](uint8_t, uint16_t, uint32_t) { ++writes; });
    for (int i = 0; i < 8; ++i) driver.Tick();
    for (uint8_t id : {0, 1}) {
        std::fill(shared, shared + 16, 0);
        shared[1] = id;
        driver.TakeSlotCommand();
        driver.Step(1);
    }
    for (int i = 0; i < 4; ++i) driver.Step(2);  // past the notes' first updates
    const SoundDriverState busy = driver.state;
    writes = 0;
    for (auto _ : state) {
        driver.state = busy;
        driver.Step(2);
    }
    state.counters["writes"] = benchmark::Counter(double(writes) / double(state.iterations()));
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * 4.0 / 250.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverUpdateAllChannelsBusy);

}  // namespace
