// Lines drawn again after one input changed under a frame already drawn: the
// renderer keeps lines between frames, so every input a line reads must show
// in the next frame, held to the reference renderer on every line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tests/video/random_scene.h"
#include "tests/video/reference_renderer.h"

namespace quillmar::test {
namespace {

RandomScenes& Scenes() {
    // One generator, built at the first call, serves every rig in the process, the probes
    // included.
    static RandomScenes scenes;
    return scenes;
}

// The renderer keeps the addresses of this rig's video RAM and registers, so a case writes to them
// directly and the next line drawn reads the new values without another Connect. Make has to
// succeed before the other methods are used.
struct CacheRig {
    VideoScene scene;
    std::unique_ptr<VideoRenderer> r = std::make_unique<VideoRenderer>();
    std::vector<uint8_t> graphics;  // a copy a case may change in place

    // A random scene with every layer and the objects on, layer 2 with row
    // scroll, the maps where the scene wrote them and a list of some length.
    bool Make(uint32_t seed) {
        Scenes().Make(seed, scene, *r, RandomSceneOptions{false});
        // ChangeColumn and the layer 2 attribute case work out map addresses from 0x9000, 0x9040
        // and 0x9080 without reading these registers, so a scene with its maps elsewhere is turned
        // down.
        for (int layer = 0; layer < 3; ++layer)
            if (scene.regsA[1 + layer] != 0x9000 + 0x40 * layer) return false;
        scene.regsA[17] = 0x000D;
        scene.regsB[19] = uint16_t(0x000E | 1 << 8 | 2 << 10 | 3 << 12);
        // With offsets other than 0, entries that follow them land elsewhere than entries that
        // ignore them, so the two kinds are tested apart.
        scene.outputRegs[4] = 0x20;
        scene.outputRegs[5] = 0x10;
        r->layerMask = 15;
        r->objectFilter = nullptr;
        r->labelObjects = 0;
        // The copy reads through the pointer the generator connected, so it has to be taken before
        // Connect replaces that pointer with the rig's own buffer.
        graphics.assign(r->graphics, r->graphics + r->graphicsSize);
        r->Connect(graphics.data(), graphics.size(), scene.videoRam.data(), scene.regsA, scene.regsB, scene.outputRegs);
        r->LatchObjects(scene.objectRam.data());
        // lastObject is the word index of the final entry, at four words an entry, so 160 means at
        // least 41 entries.
        return r->lastObject >= 4 * 40;
    }

    void Frame(std::vector<uint32_t>& frame) {
        // Lines are packed kLineWidth apart, which needs a margin of 0: a wider line would run
        // into the next one and, on the last line, past the buffer.
        frame.assign(size_t(VideoRenderer::kLineWidth) * VideoRenderer::kVisibleLines, 0);
        for (int line = 0; line < VideoRenderer::kVisibleLines; ++line)
            r->RenderLine(line, frame.data() + size_t(line) * VideoRenderer::kLineWidth);
    }

    // Draws a frame and holds every line to the reference.
    void ExpectFrameIsReference(const char* when) {
        std::vector<uint32_t> frame;
        Frame(frame);
        uint32_t reference[VideoRenderer::kLineWidth];
        for (int line = 0; line < VideoRenderer::kVisibleLines; ++line) {
            ReferenceRenderLine(*r, line, reference);
            const uint32_t* real = frame.data() + size_t(line) * VideoRenderer::kLineWidth;
            for (int x = 0; x < VideoRenderer::kLineWidth; ++x)
                ASSERT_EQ(real[x], reference[x]) << when << ": line " << line << " x " << x;
        }
    }

    // The word index of a list entry whose top lies on the screen, from the
    // entries moved by the offsets or from those that ignore them.
    int VisibleEntry(bool ignoresOffsets) const {
        for (int i = 0; i <= r->lastObject; i += 4) {
            const uint16_t* w = r->objects + i;
            if (bool(w[3] & 0x80) != ignoresOffsets) continue;
            // Both coordinates wrap at 1024. An X of 0x10 less the offset 0x20 becomes 0x3F0,
            // which the check below rejects as off the screen.
            const int y = (w[1] + 16 - (ignoresOffsets ? 0 : scene.outputRegs[5])) & 0x3FF;
            const int x = (w[0] - (ignoresOffsets ? 0 : scene.outputRegs[4])) & 0x3FF;
            // The Y range leaves room for the cases that move the entry up 7 or down 9: 32 becomes
            // 25 and 199 becomes 208.
            if (y >= 32 && y < 200 && x < 360) return i;
        }
        // This fails the test without stopping it, and index 0 keeps the caller's access inside
        // the list.
        ADD_FAILURE() << "no entry on the screen";
        return 0;
    }

    // The plane column at the line's left edge, for a layer without row scroll.
    int FirstColumn(int layer) const {
        const int size = 8 << layer;
        // Tiles are 8, 16 or 32 pixels wide and the plane is 64 of them. For layer index 0 with
        // scroll 400, the left edge is at 464, which is column 58.
        return ((scene.regsA[6 + 2 * layer] + 64) & (64 * size - 1)) / size;
    }
    int LastColumn(int layer) const {
        const int size = 8 << layer;
        // The right edge may pass the end of the plane, hence the final mask: for layer index 0
        // with scroll 400, (464 + 383) / 8 is 105, which wraps to column 41.
        return (((scene.regsA[6 + 2 * layer] + 64) & (64 * size - 1)) + VideoRenderer::kLineWidth - 1) / size & 63;
    }
    // Every row of a map column shows the next code.
    void ChangeColumn(int layer, int column) {
        const uint16_t base = uint16_t(0x9000 + 0x40 * layer);
        for (int row = 0; row < 64; ++row) {
            // The map is stored in bands of 32, 16 or 8 rows, and within a band column by column,
            // four bytes an entry. For layer index 0, column 3, row 33 is entry 32 * 64 + 3 * 32 +
            // 1 = 2145, at byte 8580 of the map.
            const int perColumn = 32 >> layer;
            const uint32_t at =
                (uint32_t(base) * 256 & 0x3C000) +
                4 * uint32_t((row & (63 & ~(perColumn - 1))) * 64 + column * perColumn + (row & (perColumn - 1)));
            const uint16_t code = uint16_t(scene.videoRam[at] << 8 | scene.videoRam[at + 1]);
            // The mask makes the highest code wrap to 0, with a smaller code range for layer index
            // 2.
            scene.PutWord(at, uint16_t((code + 1) & (layer == 2 ? 0x7FF : 0x1FFF)));
        }
    }
};

bool SkipOddCodes(uint32_t code, uint16_t) { return code & 1; }

// Each case gets a rig with one frame already drawn, so there are old lines to go stale. The first
// check after the change catches a stale line, and the second catches one stored wrongly while
// drawing the first.
TEST(VideoLineCache, EveryInputALineReadsShowsInTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(CacheRig&)> change;
    };
    const Case cases[] = {
        {"layer 1's first visible map column", [](CacheRig& g) { g.ChangeColumn(0, g.FirstColumn(0)); }},
        {"layer 1's last visible map column", [](CacheRig& g) { g.ChangeColumn(0, g.LastColumn(0)); }},
        {"layer 3's last visible map column", [](CacheRig& g) { g.ChangeColumn(2, g.LastColumn(2)); }},
        {"layer 2's map, every column",
         [](CacheRig& g) {
             for (int c = 0; c < 64; ++c) g.ChangeColumn(1, c);
         }},
        {"a layer 2 attribute byte (flips, colour) alone",
         [](CacheRig& g) {
             // 0x4000 is where base 0x9040 puts layer 2's map. Only the last byte of each
             // four-byte entry changes, so the codes stay the same.
             for (int i = 0; i < 4096; ++i) g.scene.videoRam[0x4000 + 4 * i + 3] ^= 0x65;
         }},
        {"layer 1 scrolled one pixel", [](CacheRig& g) { ++g.scene.regsA[6]; }},
        {"layer 3 scrolled one line", [](CacheRig& g) { ++g.scene.regsA[11]; }},
        {"layer 1 scrolled with a column changed, then the column as before",
         [](CacheRig& g) {
             g.ExpectFrameIsReference("held still");
             const std::vector<uint8_t> before = g.scene.videoRam;
             ++g.scene.regsA[6];
             g.ChangeColumn(0, g.FirstColumn(0));
             g.ExpectFrameIsReference("scrolled, column changed");
             // The bytes go back into the same buffer while the scroll stays one further, so the
             // lines drawn at "held still" have matching map data but the wrong position.
             std::memcpy(g.scene.videoRam.data(), before.data(), before.size());
         }},
        {"a row-scroll word",
         [](CacheRig& g) {
             const uint32_t table = (uint32_t(g.scene.regsA[4]) * 256) & 0x3F800;
             // The table holds 1024 words and the index wraps: a start of 1000 gives 1066, which
             // is entry 42.
             const uint32_t entry = (uint32_t(g.scene.regsA[16]) + 16 + 50) & 0x3FF;
             // The new word is the old low byte plus 3, so its low byte differs from the old one
             // whatever the table held.
             g.scene.PutWord(table + 2 * entry, uint16_t(g.scene.videoRam[table + 2 * entry + 1] + 3));
         }},
        {"the row-scroll start", [](CacheRig& g) { g.scene.regsA[16] += 7; }},
        {"layer 2 reading layer 3's map", [](CacheRig& g) { g.scene.regsA[2] = 0x9080; }},
        {"the layer order", [](CacheRig& g) { g.scene.regsB[19] = uint16_t(0x000E | 3 << 8 | 1 << 10 | 2 << 12); }},
        {"layer 3 off in the video control", [](CacheRig& g) { g.scene.regsA[17] &= uint16_t(~8u); }},
        {"the objects left out, then back",
         [](CacheRig& g) {
             g.r->layerMask = 14;
             g.ExpectFrameIsReference("objects left out");
             // The inputs are now those of the first frame again, but the lines drawn last lack
             // the objects.
             g.r->layerMask = 15;
         }},
        {"an object moved in place, no latch", [](CacheRig& g) { g.r->objects[g.VisibleEntry(false)] ^= 5; }},
        {"an object moved down, no latch: the lines it left",
         [](CacheRig& g) { g.r->objects[g.VisibleEntry(false) + 1] += 9; }},
        {"an object moved up out of the list's order, latched",
         [](CacheRig& g) {
             const int i = g.VisibleEntry(false);
             // This is the low byte of the entry's word 1, its Y. The edit is in object RAM, so it
             // needs the latch below to reach the renderer's list.
             g.scene.objectRam[2 * i + 3] = uint8_t(g.scene.objectRam[2 * i + 3] - 7);
             g.r->LatchObjects(g.scene.objectRam.data());
         }},
        {"an object that ignores the offsets moved in place",
         [](CacheRig& g) { g.r->objects[g.VisibleEntry(true)] ^= 5; }},
        {"an object's code, latched",
         [](CacheRig& g) {
             g.scene.objectRam[2 * g.VisibleEntry(false) + 5] ^= 1;
             g.r->LatchObjects(g.scene.objectRam.data());
         }},
        {"the object priority word, latched",
         [](CacheRig& g) {
             // The XOR changes the three lower priority nibbles and leaves the top one alone.
             g.scene.outputRegs[2] = uint16_t(g.scene.outputRegs[2] ^ 0x0123);
             g.r->LatchObjects(g.scene.objectRam.data());
         }},
        {"the object X offset", [](CacheRig& g) { g.scene.outputRegs[4] += 3; }},
        {"the object Y offset", [](CacheRig& g) { g.scene.outputRegs[5] += 5; }},
        {"the list ending earlier", [](CacheRig& g) { g.r->lastObject = (g.r->lastObject / 2) & ~3; }},
        {"an object filter, then none",
         [](CacheRig& g) {
             g.r->objectFilter = SkipOddCodes;
             g.ExpectFrameIsReference("filter set");
             g.r->objectFilter = nullptr;
         }},
        {"labels", [](CacheRig& g) { g.r->labelObjects = 1; }},
        {"graphics bytes changed in place, connected again",
         [](CacheRig& g) {
             for (size_t i = 0; i < g.graphics.size(); i += 3) g.graphics[i] ^= 0x5A;
             // The address and size are the same as before, so comparing those alone would not
             // reveal the changed bytes.
             g.r->Connect(g.graphics.data(), g.graphics.size(), g.scene.videoRam.data(), g.scene.regsA, g.scene.regsB,
                          g.scene.outputRegs);
         }},
        {"graphics region cut short", [](CacheRig& g) { g.r->graphicsSize = 0x800000 + 0x40000; }},
        {"the palette", [](CacheRig& g) { g.r->palette[VideoRenderer::kBackdrop] ^= 0x123456; }},
    };
    // Seeds are tried in order until two scenes pass Make, so the seeds used need not be 1 and 2.
    for (uint32_t seed = 1, scenes = 0; scenes < 2; ++seed) {
        CacheRig probe;
        if (!probe.Make(seed)) continue;
        ++scenes;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << c.name);
            CacheRig rig;
            ASSERT_TRUE(rig.Make(seed));
            std::vector<uint32_t> frame;
            rig.Frame(frame);
            c.change(rig);
            rig.ExpectFrameIsReference("after the change");
            rig.ExpectFrameIsReference("drawn again");
            // A failed ASSERT inside ExpectFrameIsReference returns only from that method, so the
            // loop has to stop here itself.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace quillmar::test
