// Tile layers, pixel by pixel: graphics whose pens encode the tile code, the
// tile row and the pixel column, so a wrong fetch shows in the pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/video/scene.h"

namespace quillmar::test {
namespace {

constexpr int kCodes = 64;

int TileSize(int layer) { return 8 << layer; }
// Layer 1 rows are 16 pixels wide: each map column shows one half.
int RowPixels(int layer) { return layer == 0 ? 16 : TileSize(layer); }
uint64_t TileAddress(int layer, int code) {
    return 0x800000 + uint64_t(code) * (layer == 0 ? 64 : layer == 1 ? 128 : 512);
}
// Never 15: every pixel is opaque unless a case says otherwise.
uint8_t IdentityPen(int code, int row, int column) { return uint8_t((code * 5 + row * 3 + column) % 15); }

struct LayerRig {
    VideoScene scene;
    std::unique_ptr<VideoRenderer> r = std::make_unique<VideoRenderer>();
    int layer;
    uint16_t mapBase;

    explicit LayerRig(int layerIndex) : layer(layerIndex), mapBase(uint16_t(0x9000 + 0x40 * layerIndex)) {
        const int rows = TileSize(layer), width = RowPixels(layer);
        const uint64_t rowBytes = uint64_t(width) / 2;
        for (int code = 0; code < kCodes; ++code)
            for (int row = 0; row < rows; ++row) {
                uint8_t pens[32];
                for (int c = 0; c < width; ++c) pens[c] = IdentityPen(code, row, c);
                scene.PutPens(TileAddress(layer, code) + row * rowBytes, pens, width);
            }
        scene.SetRegister(0x800102 + 2 * layer, mapBase);
        // Objects field first, then layers 1, 2, 3; every layer enabled.
        scene.SetRegister(0x800166, 0x390E);
        scene.SetRegister(0x800122, 0x000C);
        // Map: code = column, colour = row, so both show in the pixel.
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 64; ++c) Put(c, row, uint16_t(c), uint16_t(row & 31));
        scene.Connect(*r);
        IdentityPalette(*r);
        r->layerMask = 1u << (layer + 1);
    }
    void Put(int c, int row, uint16_t code, uint16_t attribute) {
        scene.PutMapEntry(layer, mapBase, c, row, code, attribute);
    }
    void Scroll(uint16_t x, uint16_t y) {
        scene.SetRegister(0x80010C + 4 * layer, x);
        scene.SetRegister(0x80010E + 4 * layer, y);
    }
    std::vector<uint32_t> Line(int visibleLine) {
        scene.Connect(*r);
        std::vector<uint32_t> out(384 + 2 * r->margin);
        r->RenderLine(visibleLine, out.data());
        return out;
    }
    // The palette index a tile pixel should show.
    uint32_t Expect(int code, int colour, int row, int column) const {
        return uint32_t(((32 * (layer + 1)) | colour) * 16 + IdentityPen(code, row, column));
    }
};

TEST(VideoTileLayers, ScrollZeroShowsPlaneColumn64AndPlaneRow16) {
    // Position 0 shows map column 8, 4 or 2 at pixel 0; visible line 0 shows plane row 16.
    const int firstColumn[3] = {8, 4, 2};
    for (int layer = 0; layer < 3; ++layer) {
        LayerRig rig(layer);
        const int S = TileSize(layer);
        const int planeRow = 16 / S, rowInTile = 16 % S;
        const auto line = rig.Line(0);
        for (int q : {0, 1, S - 1, S, 200, 383}) {
            const int column = firstColumn[layer] + q / S;
            const int pixel = q % S + (layer == 0 && (column & 1) ? 8 : 0);
            EXPECT_EQ(line[q], rig.Expect(column, planeRow, rowInTile, pixel)) << "layer " << layer + 1 << " q " << q;
        }
    }
}

TEST(VideoTileLayers, ScrollPositionsAndWrapping) {
    struct Case {
        const char* name;
        int layer;
        uint16_t x, y;
        int visibleLine, q;
        int column, mapRow, row, pixel;
    };
    const Case cases[] = {
        {"partial first tile", 1, 3, 0, 0, 0, 4, 1, 0, 3},
        {"partial last tile", 1, 3, 0, 0, 383, 28, 1, 0, 2},
        {"layer 1 wraps to plane column 0", 0, 0x1C0, 0, 0, 0, 0, 2, 0, 0},
        {"layer 1 odd column right half", 0, 0x1C0, 0, 0, 13, 1, 2, 0, 13},
        {"layer 3 plane wraps at 2048", 2, 2048 - 64 - 5, 0, 0, 5, 0, 0, 16, 0},
        {"Y scroll picks the row in the tile", 1, 0, 5, 10, 0, 4, 1, 15, 0},
        {"Y scroll wraps the plane", 1, 0, 1024 - 16 - 3, 2, 0, 4, 63, 15, 0},
    };
    for (const Case& c : cases) {
        LayerRig rig(c.layer);
        rig.Scroll(c.x, c.y);
        const auto line = rig.Line(c.visibleLine);
        EXPECT_EQ(line[c.q], rig.Expect(c.column, c.mapRow & 31, c.row, c.pixel)) << c.name;
    }
}

TEST(VideoTileLayers, Layer1SameCodeShowsLeftHalfInEvenColumnsAndRightHalfInOdd) {
    LayerRig rig(0);
    rig.Put(8, 2, 7, 0);
    rig.Put(9, 2, 7, 0);
    const auto line = rig.Line(0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(line[i], rig.Expect(7, 0, 0, i));
        EXPECT_EQ(line[8 + i], rig.Expect(7, 0, 0, 8 + i));
    }
}

TEST(VideoTileLayers, FlipsMirrorTheWholeTile) {
    // Layer 3: horizontal flip puts pen 31 - i at position i; vertical flip reads row 31 - v.
    LayerRig rig(2);
    rig.Put(2, 0, 9, 0x20);
    rig.Put(3, 0, 9, 0x40);
    rig.Put(4, 0, 9, 0x60);
    const auto line = rig.Line(0);  // row 16 of map row 0
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(line[i], rig.Expect(9, 0, 16, 31 - i)) << i;
        EXPECT_EQ(line[32 + i], rig.Expect(9, 0, 15, i)) << i;
        EXPECT_EQ(line[64 + i], rig.Expect(9, 0, 15, 31 - i)) << i;
    }
    // Layer 1 flipped in an odd column mirrors the right half.
    LayerRig one(0);
    one.Put(9, 2, 5, 0x20);
    const auto line1 = one.Line(0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(line1[8 + i], one.Expect(5, 0, 0, 15 - i)) << i;
}

TEST(VideoTileLayers, Layer3UsesOnlyFourteenBitsOfTheCode) {
    LayerRig rig(2);
    rig.Put(2, 0, 0x0023, 1);
    rig.Put(3, 0, 0x4023, 1);
    rig.Put(4, 0, 0xC023, 1);
    const auto line = rig.Line(0);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(line[32 + i], line[i]);
        EXPECT_EQ(line[64 + i], line[i]);
    }
    EXPECT_EQ(line[0], rig.Expect(0x23, 1, 16, 0));
}

TEST(VideoTileLayers, TransparentPensAndGraphicsPastTheEnd) {
    LayerRig rig(1);
    // Tile 60's row 0 is transparent in its first 8 pixels.
    uint8_t pens[16];
    for (int i = 0; i < 16; ++i) pens[i] = i < 8 ? 15 : IdentityPen(60, 0, i);
    rig.scene.PutPens(TileAddress(1, 60), pens, 16);
    rig.Put(4, 1, 60, 0);
    // A tile whose row would end one byte past the region draws nothing.
    rig.Put(5, 1, kCodes - 1, 0);
    rig.scene.graphics.resize(TileAddress(1, kCodes - 1) + 7);
    const auto line = rig.Line(0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(line[i], VideoRenderer::kBackdrop) << i;
    for (int i = 8; i < 16; ++i) EXPECT_EQ(line[i], rig.Expect(60, 0, 0, i)) << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ(line[i], VideoRenderer::kBackdrop) << i;
    EXPECT_EQ(line[32], rig.Expect(6, 1, 0, 0)) << "the rest of the line is drawn";
    // With no graphics at all every layer is transparent.
    rig.scene.graphics.clear();
    const auto empty = rig.Line(0);
    for (int q = 0; q < 384; ++q) ASSERT_EQ(empty[q], VideoRenderer::kBackdrop);
}

TEST(VideoTileLayers, RowScrollOnlyForLayer2WhileControlBit0IsSet) {
    struct Case {
        int layer;
        uint16_t control, start;
        int visibleLine;
        int shiftedBy;  // expected extra X scroll
    };
    // The table at 0x911000 holds entry i = i, so a line's shift names its entry.
    const Case cases[] = {
        {1, 0x000C, 0, 5, 0},        // bit 0 clear: no row scroll
        {1, 0x000D, 0, 5, 21},       // entry = start + scanline = 21
        {1, 0x000D, 1000, 100, 92},  // (1000 + 116) AND 0x3FF
        {0, 0x000D, 0, 5, 0},        // other layers never use it
        {2, 0x000D, 0, 5, 0},
    };
    for (const Case& c : cases) {
        LayerRig rig(c.layer);
        rig.scene.SetRegister(0x800108, 0x9110);
        for (int i = 0; i < 1024; ++i) rig.scene.PutWord(0x11000 + 2 * i, uint16_t(i));
        rig.scene.SetRegister(0x800122, c.control);
        rig.scene.SetRegister(0x800120, c.start);
        const int S = TileSize(c.layer);
        const auto line = rig.Line(c.visibleLine);
        const int planeY = c.visibleLine + 16;
        const int planeX = (64 + c.shiftedBy) & (64 * S - 1);
        const int column = planeX / S;
        const int pixel = planeX % S + (c.layer == 0 && (column & 1) ? 8 : 0);
        EXPECT_EQ(line[0], rig.Expect(column, (planeY / S) & 31, planeY % S, pixel))
            << "layer " << c.layer + 1 << " control " << c.control << " start " << c.start;
    }
}

TEST(VideoTileLayers, WindowReadsPastVideoRamGiveZero) {
    // A map base at 0x93C000 lies past the 192 KB of video RAM: every entry reads as code 0, attribute 0.
    LayerRig rig(1);
    rig.mapBase = 0x93C0;
    rig.scene.SetRegister(0x800104, 0x93C0);
    // A row-scroll table past the end reads 0 as well.
    rig.scene.SetRegister(0x800108, 0x9FF8);
    rig.scene.SetRegister(0x800122, 0x000D);
    const auto line = rig.Line(0);
    for (int q = 0; q < 384; ++q) ASSERT_EQ(line[q], rig.Expect(0, 0, 0, (64 + q) % 16)) << q;
}

}  // namespace
}  // namespace quillmar::test
