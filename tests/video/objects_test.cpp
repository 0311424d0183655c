// Objects, pixel by pixel: object graphics whose pens encode code, row and
// column; the latched list; sizes, flips, wrapping, offsets and overlap.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/video/block_rows.h"
#include "tests/video/scene.h"

namespace quillmar::test {
namespace {

constexpr int kCodes = 0x60;
uint8_t IdentityPen(int code, int row, int column) { return uint8_t((code * 5 + row * 3 + column) % 15); }

struct ObjectRig {
    VideoScene scene;
    std::unique_ptr<VideoRenderer> r = std::make_unique<VideoRenderer>();
    int count = 0;

    ObjectRig() {
        for (int code = 0; code < kCodes; ++code)
            for (int row = 0; row < 16; ++row) {
                uint8_t pens[16];
                for (int c = 0; c < 16; ++c) pens[c] = IdentityPen(code, row, c);
                scene.PutPens(uint64_t(code) * 128 + row * 8, pens, 16);
            }
        scene.SetRegister(0x800166, 0x390E);
        scene.SetRegister(0x800122, 0x000C);
        scene.Connect(*r);
        IdentityPalette(*r);
        r->layerMask = 1;
    }
    // Appends an entry; priority 1 shows over the backdrop.
    void Add(int x, int y, uint32_t code, uint16_t attribute, int priority = 1) {
        scene.PutObject(0, count++, uint16_t((priority << 13) | (x & 0x3FF)),
                        uint16_t(((code >> 16) & 3) << 13 | (y & 0x3FF)), uint16_t(code), attribute);
    }
    void Latch() {
        scene.PutObject(0, count, 0, 0x8000, 0, 0);
        scene.Connect(*r);
        r->LatchObjects(scene.objectRam.data());
    }
    std::vector<uint32_t> Line(int visibleLine) {
        std::vector<uint32_t> out(384);
        r->RenderLine(visibleLine, out.data());
        return out;
    }
    static uint32_t Expect(int code, int colour, int row, int column) {
        return uint32_t(colour * 16 + IdentityPen(code, row, column));
    }
};

TEST(VideoObjects, MultiBlockCodesFollowSizeAndFlips) {
    struct Case {
        const char* name;
        uint32_t code;
        uint16_t attribute;  // size and flips; colour 3
        int visibleLine;     // the object sits at y 0
        int blockCodes[2];   // left and right block (or the only one) on that line
        bool mirrored, rowFlipped;
    };
    const Case cases[] = {
        {"2x1 wraps in its group of 16", 0x00F, 0x0103, 4, {0x00F, 0x000}, false, false},
        {"2x1 flipped is a plain sum", 0x00F, 0x0123, 4, {0x010, 0x00F}, true, false},
        {"1x2 top block", 0x005, 0x1003, 4, {0x005, -1}, false, false},
        {"1x2 second block is code + 16", 0x005, 0x1003, 20, {0x015, -1}, false, false},
        {"1x2 vertically flipped starts at code + 16", 0x005, 0x1043, 4, {0x015, -1}, false, true},
        {"2x2 lower row wraps too", 0x01E, 0x1103, 17, {0x02E, 0x02F}, false, false},
        {"2x2 both flips", 0x01E, 0x1163, 17, {0x01F, 0x01E}, true, true},
    };
    for (const Case& c : cases) {
        ObjectRig rig;
        rig.Add(100, 0, c.code, c.attribute);
        rig.Latch();
        const auto line = rig.Line(c.visibleLine);
        const int r = c.visibleLine % 16;
        const int row = c.rowFlipped ? 15 - r : r;
        for (int b = 0; b < 2; ++b) {
            if (c.blockCodes[b] < 0) {
                EXPECT_EQ(line[116], VideoRenderer::kBackdrop) << c.name;
                continue;
            }
            for (int k = 0; k < 16; ++k) {
                const int column = c.mirrored ? 15 - k : k;
                ASSERT_EQ(line[100 + 16 * b + k], ObjectRig::Expect(c.blockCodes[b], 3, row, column))
                    << c.name << " block " << b << " pixel " << k;
            }
        }
    }
}

// A block row's pens in the order they show, from the layout: pixel i of
// group g takes bit n of its pen from bit 7 - i of byte 4g + n; flipped
// across, shown pixel k is pixel 15 - k. Both the plain decoder and the
// vector one (two rows at a time) are held to it.
#if defined(QUILLMAR_VIDEO_GFNI)
[[gnu::target("avx2,gfni")]] void DecodePairWithGfni(const uint8_t* first, const uint8_t* second, bool flipX,
                                                     uint8_t* firstPens, uint8_t* secondPens) {
    __m128i a, b;
    if (flipX)
        video::DecodeBlockRowPairGfni<true>(first, second, a, b);
    else
        video::DecodeBlockRowPairGfni<false>(first, second, a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(firstPens), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(secondPens), b);
}
#endif

TEST(VideoObjects, BlockRowsDecodeToTheirPensInShownOrder) {
    std::mt19937 rng(29);
    for (int n = 0; n < 64; ++n) {
        uint8_t rows[2][8];
        for (auto& row : rows)
            for (uint8_t& b : row) b = uint8_t(rng());
        for (const bool flipX : {false, true}) {
            uint8_t want[2][16];
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 16; ++k) {
                    const int pixel = flipX ? 15 - k : k;
                    const int group = pixel / 8, bit = 7 - pixel % 8;
                    uint8_t pen = 0;
                    for (int plane = 0; plane < 4; ++plane)
                        pen |= uint8_t(((rows[r][4 * group + plane] >> bit) & 1) << plane);
                    want[r][k] = pen;
                }
            uint64_t left, right;
            video::DecodeBlockRow(rows[0], flipX, left, right);
            for (int k = 0; k < 16; ++k)
                ASSERT_EQ(uint8_t((k < 8 ? left : right) >> (8 * (k % 8))), want[0][k]) << "plain, pixel " << k;
#if defined(QUILLMAR_VIDEO_SSE2)
            alignas(16) uint8_t got[2][16];
            __m128i first, second;
            if (flipX)
                video::DecodeBlockRowPair<true>(rows[0], rows[1], first, second);
            else
                video::DecodeBlockRowPair<false>(rows[0], rows[1], first, second);
            _mm_store_si128(reinterpret_cast<__m128i*>(got[0]), first);
            _mm_store_si128(reinterpret_cast<__m128i*>(got[1]), second);
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 16; ++k) ASSERT_EQ(got[r][k], want[r][k]) << "pair, row " << r << " pixel " << k;
#endif
#if defined(QUILLMAR_VIDEO_GFNI)
            if (video::HostHasGfni()) {
                DecodePairWithGfni(rows[0], rows[1], flipX, got[0], got[1]);
                for (int r = 0; r < 2; ++r)
                    for (int k = 0; k < 16; ++k)
                        ASSERT_EQ(got[r][k], want[r][k]) << "GFNI pair, row " << r << " pixel " << k;
            }
#endif
        }
    }
}

// Scanline L shows block row i where its top T = (Y + 16 + 16i) mod 1,024
// has T <= L < T + 16: a row whose top lies near 1,023 does not wrap onto
// the first scanlines, though the next row may start on them. Only the
// scanlines above the picture see it, through DrawObjects.
TEST(VideoObjects, BlockRowsAboveScanlineZeroDoNotWrapOntoIt) {
    const int ys[] = {1000, 1003, 1008, 1014, 0};
    for (const int y : ys) {
        for (const uint16_t flipY : {uint16_t(0), uint16_t(0x40)}) {
            ObjectRig rig;
            rig.Add(100, y, 0x005, uint16_t(0x1003 | flipY));  // 1 x 2 blocks, colour 3
            rig.Latch();
            for (int scanline = 0; scanline < 16; ++scanline) {
                alignas(16) uint16_t indices[384];
                alignas(16) uint8_t masks[384];
                for (int x = 0; x < 384; ++x) indices[x] = VideoRenderer::kBackdrop, masks[x] = 1;
                const uint8_t showEverywhere[8] = {};
                rig.r->DrawObjects(scanline, indices, masks, showEverywhere);
                int shownRow = -1, rowInBlock = 0;
                for (int i = 0; i < 2; ++i) {
                    const int top = (y + 16 + 16 * i) & 0x3FF;
                    if (top <= scanline && scanline < top + 16) shownRow = i, rowInBlock = scanline - top;
                }
                for (int k = 0; k < 16; ++k) {
                    const uint16_t want =
                        shownRow < 0 ? VideoRenderer::kBackdrop
                                     : uint16_t(ObjectRig::Expect(0x005 + 16 * (flipY ? 1 - shownRow : shownRow), 3,
                                                                  flipY ? 15 - rowInBlock : rowInBlock, k));
                    ASSERT_EQ(indices[100 + k], want)
                        << "Y " << y << " flipped " << (flipY != 0) << " scanline " << scanline << " pixel " << k;
                }
            }
        }
    }
}

TEST(VideoObjects, ClippingAtTheEdgesAndWrapping) {
    struct Case {
        const char* name;
        int x, y, visibleLine;
        int q;       // a position to look at
        int column;  // expected object column there, or -1 for backdrop
        int row;
    };
    const Case cases[] = {
        {"X -15 shows its rightmost pixel at 0", -15, 0, 0, 0, 15, 0},
        {"X -15 leaves position 1 alone", -15, 0, 0, 1, -1, 0},
        {"X -16 is not drawn", -16, 0, 0, 0, -1, 0},
        {"X 383 shows only its leftmost pixel", 383, 0, 0, 383, 0, 0},
        {"X 1008 is -16", 1008, 0, 0, 0, -1, 0},
        {"X 1009 is -15", 1009, 0, 0, 0, 15, 0},
        {"Y -24 never shows", 0, -24, 0, 0, -1, 0},
        {"Y -24 never shows, line 7", 0, -24, 7, 0, -1, 0},
        {"Y -8 shows row 8 on line 0", 0, -8, 0, 0, 0, 8},
        {"Y -8 shows row 15 on line 7", 0, -8, 7, 0, 0, 15},
        {"Y -8 is gone on line 8", 0, -8, 8, 0, -1, 0},
        {"Y 208 shows row 15 on line 223", 0, 208, 223, 0, 0, 15},
    };
    for (const Case& c : cases) {
        ObjectRig rig;
        rig.Add(c.x, c.y, 7, 0x0002);
        rig.Latch();
        const auto line = rig.Line(c.visibleLine);
        const uint32_t want = c.column < 0 ? VideoRenderer::kBackdrop : ObjectRig::Expect(7, 2, c.row, c.column);
        EXPECT_EQ(line[c.q], want) << c.name;
    }
}

TEST(VideoObjects, OffsetRegistersMoveObjectsUnlessBit7IsSet) {
    ObjectRig rig;
    rig.scene.SetRegister(0x400008, 0x40);
    rig.scene.SetRegister(0x40000A, 0x10);
    rig.Add(200, 50, 7, 0x0001);  // moves to 136, 34
    rig.Add(300, 50, 8, 0x0081);  // stays
    rig.Latch();
    const auto moved = rig.Line(34);
    EXPECT_EQ(moved[136], ObjectRig::Expect(7, 1, 0, 0));
    EXPECT_EQ(moved[200], VideoRenderer::kBackdrop);
    EXPECT_EQ(moved[300], VideoRenderer::kBackdrop);
    const auto kept = rig.Line(50);
    EXPECT_EQ(kept[300], ObjectRig::Expect(8, 1, 0, 0));
}

TEST(VideoObjects, LaterEntriesCoverEarlierOnesWhateverTheirPriority) {
    // The list is drawn from its end: a later entry's pixel keeps every earlier
    // entry out, even where a tile layer hides that later pixel.
    ObjectRig rig;
    rig.r->layerMask = 1 | 2;
    // Layer 1 covers the line with tile 0, opaque, at priority 5.
    uint8_t pens[16] = {};
    rig.scene.PutPens(0x800000, pens, 16);
    rig.scene.SetRegister(0x800102, 0x9000);
    rig.scene.SetRegister(0x400004, 0x0050);
    rig.Add(100, 0, 7, 0x0001, 7);   // would show over the layer...
    rig.Add(100, 0, 8, 0x0002, 1);   // ...but this later one, hidden, is drawn first
    rig.Add(140, 0, 9, 0x0003, 7);   // shows over the layer...
    rig.Add(140, 0, 10, 0x0004, 0);  // ...unless priority 0, hidden everywhere, keeps it out
    rig.Add(180, 0, 11, 0x0005, 7);  // alone: over the layer
    rig.Latch();
    const auto line = rig.Line(0);
    const uint32_t layer1 = (32 * 1) * 16 + 0;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(line[100 + k], layer1) << k;
        EXPECT_EQ(line[140 + k], layer1) << k;
        EXPECT_EQ(line[180 + k], ObjectRig::Expect(11, 5, 0, k)) << k;
    }
    // Without the layer the later entry shows; priority 0 leaves the backdrop.
    rig.r->layerMask = 1;
    const auto bare = rig.Line(0);
    EXPECT_EQ(bare[100], ObjectRig::Expect(8, 2, 0, 0));
    EXPECT_EQ(bare[140], VideoRenderer::kBackdrop);
}

TEST(VideoObjects, LatchFindsTheEndOfTheList) {
    struct Case {
        const char* name;
        int entries;  // entries written before the end marker
        uint16_t endW1, endW3;
        int32_t lastObject;
    };
    const Case cases[] = {
        {"entry 5 ends the list", 5, 0x8000, 0, 16},
        {"word 3 at 0xFF00 ends it too", 5, 0, 0xFF00, 16},
        {"word 3 just below does not", 5, 0, 0xFEFF, -99},
        {"a first entry that ends gives -4", 0, 0x8000, 0, -4},
    };
    for (const Case& c : cases) {
        ObjectRig rig;
        for (int n = 0; n < c.entries; ++n) rig.Add(20 * n, 0, uint32_t(n), uint16_t(n));
        rig.scene.PutObject(0, c.entries, 0, c.endW1, 0, c.endW3);
        rig.scene.PutObject(0, c.entries + 1, 0, 0x8000, 0, 0);
        rig.scene.Connect(*rig.r);
        rig.r->LatchObjects(rig.scene.objectRam.data());
        const int32_t want = c.lastObject == -99 ? 4 * c.entries : c.lastObject;  // the entry after ends it
        EXPECT_EQ(rig.r->lastObject, want) << c.name;
    }
    // A full list with no end draws from entry 1,023.
    ObjectRig full;
    full.scene.Connect(*full.r);
    full.r->LatchObjects(full.scene.objectRam.data());
    EXPECT_EQ(full.r->lastObject, 4092);
    // The words are converted to host order, and the priority word is latched with them.
    ObjectRig order;
    order.scene.SetRegister(0x400004, 0x1234);
    order.Add(0x123, 0x45, 0x6789, 0x0A0B);
    order.Latch();
    EXPECT_EQ(order.r->objects[0], 0x2123);
    EXPECT_EQ(order.r->objects[2], 0x6789);
    EXPECT_EQ(order.r->objects[3], 0x0A0B);
    EXPECT_EQ(order.r->objectPriority, 0x1234);
}

TEST(VideoObjects, RowsPastTheGraphicsEndDrawNothingAndLeaveTheMask) {
    ObjectRig rig;
    rig.Add(100, 0, 5, 0x0002);           // entry 0 shows through where...
    rig.Add(100, 0, kCodes - 1, 0x0001);  // ...entry 1, on top, has rows past the end
    rig.Latch();
    rig.scene.graphics.resize(uint64_t(kCodes - 1) * 128 + 8 * 3 + 7);  // row 3 is one byte short
    rig.scene.Connect(*rig.r);
    EXPECT_EQ(rig.Line(2)[100], ObjectRig::Expect(kCodes - 1, 1, 2, 0));
    EXPECT_EQ(rig.Line(3)[100], ObjectRig::Expect(5, 2, 3, 0));
}

TEST(VideoObjects, FilterHookSkipsEntries) {
    ObjectRig rig;
    rig.Add(100, 0, 7, 0x0001);
    rig.Add(100, 0, 8, 0x0002);
    rig.Latch();
    rig.r->objectFilter = [](uint32_t code, uint16_t) { return code == 8; };
    EXPECT_EQ(rig.Line(0)[100], ObjectRig::Expect(7, 1, 0, 0)) << "entry 1 is skipped, entry 0 shows";
}

TEST(VideoObjects, ListHookCannotSendDrawingOutsideTheList) {
    ObjectRig rig;
    rig.Add(100, 0, 7, 0x0001);
    rig.r->objectListHook = [](uint16_t*, int32_t& last, uint32_t endMarker, VideoRenderer&) {
        EXPECT_EQ(endMarker, 0x8000u);
        last = 1 << 20;
    };
    rig.Latch();
    EXPECT_EQ(rig.r->lastObject, 4092);
    rig.Line(0);
}

}  // namespace
}  // namespace quillmar::test
