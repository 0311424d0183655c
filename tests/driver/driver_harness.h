#pragma once
// A native sound driver over a built image and a shared RAM of its own, with
// every chip write it makes recorded.
#include <memory>
#include <vector>

#include "sound/driver/sound_driver.h"
#include "tests/driver/sound_rom_builder.h"

namespace quillmar::test {

struct Write {
    uint8_t reg;
    uint16_t data;
    uint32_t delay;
    bool operator==(const Write&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Write& w) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X=%04X+%u", w.reg, w.data, w.delay);
    return out << text;
}

struct DriverHarness {
    std::vector<uint8_t> rom;
    uint8_t shared[4096] = {};
    std::vector<Write> writes;
    std::unique_ptr<SoundDriver> driver;

    explicit DriverHarness(std::vector<uint8_t> image) : rom(std::move(image)) {
        driver =
            std::make_unique<SoundDriver>(rom.data(), rom.size(), shared, [this](uint8_t r, uint16_t d, uint32_t c) {
                writes.push_back({r, d, c});
            });
    }

    // Ticks until the start-up has run, answers the handshake and opens the
    // command slot; the start-up's writes are dropped.
    void Started(uint8_t stereo = 0) {
        for (int i = 0; i < 8; ++i) driver->Tick();
        shared[0xFFF] = 0xFF;
        shared[0xFFD] = 0x88;
        shared[0xFFE] = stereo;
        driver->state.stereo = stereo;
        writes.clear();
    }
    // Puts a command in the ring as the slot intake would.
    void Command(std::initializer_list<uint8_t> bytes) {
        std::memset(shared, 0, 16);
        size_t i = 0;
        for (uint8_t b : bytes) shared[i++] = b;
        driver->TakeSlotCommand();
    }
    std::vector<Write> Take() { return std::exchange(writes, {}); }
    // Registers and data only.
    static std::vector<std::pair<uint8_t, uint16_t>> Pairs(const std::vector<Write>& list) {
        std::vector<std::pair<uint8_t, uint16_t>> out;
        for (const Write& w : list) out.push_back({w.reg, w.data});
        return out;
    }
};

}  // namespace quillmar::test
