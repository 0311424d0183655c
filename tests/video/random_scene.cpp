/*
 * Fills a scene and a renderer with seeded random content. The constructor makes one graphics
 * buffer from a fixed seed, and Make draws the rest from a single generator, so adding or moving a
 * draw changes what follows it for the same seed. The renderer is left pointing into that buffer
 * and sometimes at a row shift table shared by every scene, so the RandomScenes object must
 * outlive rendering, and a later Make can rewrite the table an earlier renderer still uses.
 */
#include "tests/video/random_scene.h"

#include <cstring>

namespace quillmar::test {

namespace {

constexpr uint64_t kGraphicsSize = 0x800000 + 0x100000;

bool FilterSome(uint32_t code, uint16_t attribute) { return (code * 7 + attribute) % 5 == 0; }
// Like the other hooks, depends on its arguments alone, so repeated calls agree. Gives -4 to 4:
// code 5, attribute 3, entry 1 make 7, so the shift is 3.
int32_t ShiftSome(uint32_t code, uint16_t attribute, int32_t entry) {
    return int32_t((code ^ attribute ^ uint32_t(entry)) % 9) - 4;
}
// On false the code and attribute stay untouched. Layer 0, column 1, row 2 at an even position
// sums to 3, so the tile becomes code 6, attribute 2.
bool OverrideSome(int32_t layer, int32_t column, int32_t row, int32_t position, uint16_t& code, uint16_t& attribute) {
    if ((column + row + layer + (position & 1)) % 3 != 0) return false;
    code = uint16_t(column * 4 + row);
    attribute = uint16_t(row & 0x7F);
    return true;
}

int16_t gRowShift[1024];

}  // namespace

RandomScenes::RandomScenes() : graphics_(kGraphicsSize) {
    std::mt19937 rng(12345);
    // Each four bytes hold the four bit planes of eight pixels. One mask set in all four planes
    // turns its pixels to pen 15: 0x81 does so for the first and last.
    for (size_t g = 0; g < graphics_.size(); g += 4) {
        const uint32_t v = rng();
        uint8_t transparent = 0;
        switch (v & 3) {  // plenty of pen 15, so layers and objects show through each other
            case 0: transparent = 0xFF; break;
            case 1: transparent = uint8_t(rng()); break;
            default: break;
        }
        for (int p = 0; p < 4; ++p) graphics_[g + p] = uint8_t(v >> (8 * p)) | transparent;
    }
}

void RandomScenes::Make(uint32_t seed, VideoScene& scene, VideoRenderer& r, const RandomSceneOptions& options) {
    std::mt19937 rng(seed);
    auto below = [&rng](uint32_t n) { return uint32_t(rng() % n); };
    auto chance = [&rng](uint32_t percent) { return rng() % 100 < percent; };

    scene.graphics.clear();
    std::memset(scene.regsA, 0, sizeof scene.regsA);
    std::memset(scene.regsB, 0, sizeof scene.regsB);
    std::memset(scene.outputRegs, 0, sizeof scene.outputRegs);

    // Maps: mostly codes with graphics behind them, some far past the end.
    for (int layer = 0; layer < 3; ++layer) {
        const uint16_t base = chance(10) ? uint16_t(0x9300 + below(0xD00)) : uint16_t(0x9000 + 0x40 * layer);
        scene.regsA[1 + layer] = base;
        const uint32_t limit = layer == 2 ? 2048 : 8192;
        // A base of 0x9300 gives 0x30000 and is left unfilled, though the register keeps it. The
        // usual bases give 0, 0x4000 and 0x8000.
        if (((uint32_t(base) * 256) & 0x3C000) >= 0x30000) continue;
        for (int rr = 0; rr < 64; ++rr)
            for (int c = 0; c < 64; ++c)
                scene.PutMapEntry(layer, base, c, rr, uint16_t(chance(90) ? below(limit) : rng()), uint16_t(rng()));
    }
    const uint16_t rowScrollBase = chance(10) ? uint16_t(0x9300 + below(0xD00)) : uint16_t(0x9100 + below(0x100));
    scene.regsA[4] = rowScrollBase;
    const uint32_t table = (uint32_t(rowScrollBase) * 256) & 0x3F800;
    // The table takes 0x800 bytes, so the highest one let through, at 0x2F800, ends exactly at
    // 0x30000.
    if (table < 0x30000)
        for (uint32_t i = 0; i < 1024; ++i) scene.PutWord(table + 2 * i, uint16_t(below(4) == 0 ? rng() : below(64)));
    for (int i = 6; i <= 11; ++i) scene.regsA[i] = uint16_t(chance(20) ? rng() : below(0x800));
    scene.regsA[16] = uint16_t(rng());
    scene.regsA[17] = uint16_t(chance(80) ? (0x000C | (rng() & 1)) : rng());
    scene.regsB[19] = uint16_t(chance(80) ? (0x000E | (rng() & 0x3FC0)) : rng());
    scene.outputRegs[2] = uint16_t(rng());  // object priority word
    scene.outputRegs[4] = uint16_t(chance(50) ? below(0x80) : rng());
    scene.outputRegs[5] = uint16_t(chance(50) ? below(0x40) : rng());

    // Objects: a list of up to 256 entries, some of them large.
    const int count = int(below(257));
    std::memset(scene.objectRam.data(), 0, scene.objectRam.size());
    for (int n = 0; n < count; ++n) {
        const uint16_t w0 = uint16_t((below(8) << 13) | (chance(10) ? rng() & 0x1FFF : below(0x1C0) + 0x30));
        const uint16_t w1 = uint16_t((rng() & 0x6000) * (chance(10) ? 1 : 0) | below(0x140) | (rng() & 0x1C00));
        const uint16_t w2 = uint16_t(chance(90) ? below(0x10000) : rng());
        uint16_t size = chance(70) ? uint16_t(below(2) << 8 | below(2) << 12) : uint16_t(rng() & 0xFF00);
        // Word 3 from 0xFF00 up would end the list early; 0xEE00 stays below that whatever the low
        // byte adds.
        if (size >= 0xFF00) size = 0xEE00;
        const uint16_t w3 = uint16_t(size | (rng() & 0xFF));
        scene.PutObject(0, n, w0, w1 & 0x7FFF, w2, w3);
    }
    scene.PutObject(0, count, 0, 0x8000, 0, 0);  // ends the list (harmless past 1,023)

    // The renderer may come from an earlier scene, so each hook and shift is reset before the
    // options below set some again.
    r.Clear();
    r.layerMask = chance(80) ? 15 : below(16);
    r.objectFilter = nullptr;
    r.objectListHook = nullptr;
    r.labelObjects = 0;
    r.margin = 0;
    std::memset(r.layerShift, 0, sizeof r.layerShift);
    r.rowShift = nullptr;
    r.objectShift = nullptr;
    r.tileOverride = nullptr;
    r.fillGaps = 0;
    for (uint32_t i = 0; i < VideoRenderer::kPaletteSize; ++i) r.palette[i] = rng() & 0xFFFFFF;
    scene.Connect(r);
    // Set after Connect, so the shared buffer is used instead of the scene's emptied one.
    r.graphics = graphics_.data();
    // One scene in ten claims a shorter size, which puts some codes past the graphics' end.
    r.graphicsSize = chance(10) ? below(uint32_t(graphics_.size())) : graphics_.size();
    // Latching copies the list and the priority word, so both must be filled in by now.
    if (count < 1024) r.LatchObjects(scene.objectRam.data());

    if (options.extensions) {
        r.margin = below(65);
        for (int a = 0; a < 3; ++a) r.layerShift[a] = chance(50) ? int32_t(below(64)) - 32 : 0;
        if (chance(50)) {
            for (auto& v : gRowShift) v = int16_t(int(below(41)) - 20);
            r.rowShift = gRowShift;
        }
        if (chance(50)) r.objectShift = ShiftSome;
        if (chance(50)) r.tileOverride = OverrideSome;
        r.fillGaps = uint8_t(chance(50));
        r.labelObjects = uint8_t(chance(30));
        if (chance(30)) r.objectFilter = FilterSome;
    } else if (chance(20)) {
        r.labelObjects = uint8_t(chance(50));
        if (chance(50)) r.objectFilter = FilterSome;
    }
}

}  // namespace quillmar::test
