// Line composition: layer order, enables, priority masks, the layer mask,
// palette conversion and uploads, labels and backdrop gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/video/reference_renderer.h"
#include "tests/video/scene.h"

namespace quillmar::test {
namespace {

// Every layer opaque everywhere, each drawing tile 0 with pen 0 in colour 0;
// objects of code 0 opaque too.
struct ComposeRig {
    VideoScene scene;
    std::unique_ptr<VideoRenderer> r = std::make_unique<VideoRenderer>();

    ComposeRig() {
        uint8_t pens[32] = {};
        scene.PutPens(0, pens, 16);  // object code 0, row 0
        for (int row = 0; row < 32; ++row) scene.PutPens(0x800000 + row * 16, pens, 32);
        scene.SetRegister(0x800102, 0x9000);
        scene.SetRegister(0x800104, 0x9040);
        scene.SetRegister(0x800106, 0x9080);
        scene.SetRegister(0x800122, 0x000C);
        scene.Connect(*r);
        IdentityPalette(*r);
    }
    // Layer control with the four draw-order fields, every layer enabled.
    static uint16_t Order(int f0, int f1, int f2, int f3) {
        return uint16_t(0x000E | f0 << 6 | f1 << 8 | f2 << 10 | f3 << 12);
    }
    void Object(int priority) {
        scene.PutObject(0, 0, uint16_t(priority << 13 | 100), 0, 0, 0x0005);
        scene.PutObject(0, 1, 0, 0x8000, 0, 0);
        r->LatchObjects(scene.objectRam.data());
    }
    uint32_t Pixel(int q = 100) {
        std::vector<uint32_t> out(384);
        r->RenderLine(0, out.data());
        return out[q];
    }
};

constexpr uint32_t LayerIndex(int layer) { return uint32_t(32 * layer * 16); }
constexpr uint32_t kObjectIndex = 5 * 16;

TEST(VideoCompose, DrawOrderTakesTheObjectsFieldOut) {
    struct Case {
        const char* name;
        uint16_t layerControl, videoControl;
        uint32_t layerMask;
        uint32_t want;  // palette index on top
    };
    const Case cases[] = {
        {"f0 objects: f1 f2 f3 bottom to top", ComposeRig::Order(0, 3, 1, 2), 0x0C, 15, LayerIndex(2)},
        {"f1 objects: f0 f2 f3", ComposeRig::Order(2, 0, 3, 1), 0x0C, 15, LayerIndex(1)},
        {"f2 objects: f0 f1 f3", ComposeRig::Order(3, 1, 0, 2), 0x0C, 15, LayerIndex(2)},
        {"no objects field: f0 f1 f2", ComposeRig::Order(1, 3, 2, 1), 0x0C, 15, LayerIndex(2)},
        {"top layer's mask bit clear", ComposeRig::Order(0, 3, 1, 2), 0x0C, 15 & ~4u, LayerIndex(1)},
        {"layer 1 needs LC bit 1", uint16_t(ComposeRig::Order(0, 2, 3, 1) & ~2), 0x0C, 15, LayerIndex(3)},
        {"layer 2 needs video control bit 2", ComposeRig::Order(0, 1, 3, 2), 0x08, 15, LayerIndex(3)},
        {"layer 3 needs LC bit 3", uint16_t(ComposeRig::Order(0, 1, 2, 3) & ~8), 0x0C, 15, LayerIndex(2)},
        {"mask 0 draws only the backdrop", ComposeRig::Order(0, 1, 2, 3), 0x0C, 0, VideoRenderer::kBackdrop},
        {"mask 1 with no objects is backdrop", ComposeRig::Order(0, 1, 2, 3), 0x0C, 1, VideoRenderer::kBackdrop},
    };
    for (const Case& c : cases) {
        ComposeRig rig;
        rig.scene.SetRegister(0x800166, c.layerControl);
        rig.scene.SetRegister(0x800122, c.videoControl);
        rig.r->layerMask = c.layerMask;
        EXPECT_EQ(rig.Pixel(), c.want) << c.name;
    }
}

TEST(VideoCompose, PriorityMasksHideObjectsBehindLayers) {
    struct Case {
        const char* name;
        uint32_t layerMask;     // which layers draw (positions 0, 1, 2 = layers 1, 2, 3)
        uint16_t priorityWord;  // nibble per layer code
        int objectPriority;
        bool visible;
    };
    const Case cases[] = {
        {"priority 0 is hidden even over the backdrop", 1, 0x0000, 0, false},
        {"priority 1 shows over the backdrop", 1, 0x0000, 1, true},
        {"layers at priority 0 never hide", 15, 0x0000, 1, true},
        {"bottom layer above the object's priority hides it", 1 | 2, 0x0050, 3, false},
        {"bottom layer below it does not", 1 | 2, 0x0050, 6, true},
        {"top layer above hides it over every layer", 15, 0x5000, 3, false},
        {"top layer only: mask value 4 hides", 1 | 8, 0x5000, 3, false},
        {"top layer off: positions 0, 1 keep their bits", 1 | 2 | 4, 0x5000, 3, true},
        {"all three at or above: 0xFE hides over any layer", 1 | 2, 0x5550, 4, false},
        {"all three at or above, none drawn: shows", 1, 0x5550, 4, true},
        {"middle layer above, bottom and middle drawn", 1 | 2 | 4, 0x0500, 3, false},
        {"middle above, middle over bottom above it: 0x0C", 1 | 4, 0x0560, 3, false},
        // Equal priorities: the upper layer's own term hides the object
        // wherever the lower one's would, so a tie hides as "above" would.
        {"bottom and middle tied above it, both drawn", 1 | 2 | 4, 0x0550, 3, false},
        {"bottom and middle tied above it, a top below it over both", 15, 0x0550, 3, true},
        {"middle and top tied above it, all drawn", 15, 0x5500, 3, false},
        {"middle and top tied above it, only the bottom drawn", 1 | 2, 0x5500, 3, true},
        {"bottom and top tied above it, both drawn", 1 | 2 | 8, 0x5050, 3, false},
        {"all tied below it", 15, 0x2220, 3, true},
    };
    for (const Case& c : cases) {
        ComposeRig rig;
        rig.scene.SetRegister(0x800166, ComposeRig::Order(0, 1, 2, 3));
        rig.scene.SetRegister(0x400004, c.priorityWord);
        rig.r->layerMask = c.layerMask;
        rig.Object(c.objectPriority);
        const uint32_t got = rig.Pixel();
        if (c.visible)
            EXPECT_EQ(got, kObjectIndex) << c.name;
        else
            EXPECT_NE(got, kObjectIndex) << c.name;
    }
}

TEST(VideoCompose, LayerMaskText) {
    struct Case {
        const char* text;
        uint32_t mask;
    };
    const Case cases[] = {{"0x5", 5}, {"12", 12}, {"017", 15}, {"0", 0}, {"abc", 0}, {"", 0}, {"3junk", 3}};
    for (const Case& c : cases) EXPECT_EQ(VideoRenderer::LayerMaskFromText(c.text), c.mask) << c.text;
}

TEST(VideoPalette, ColourConversion) {
    struct Case {
        uint16_t word;
        uint32_t colour;
    };
    const Case cases[] = {
        {0xFFFF, 0xFFFFFF}, {0x0F00, 0x000055}, {0x1F00, 0x000060}, {0x7888, 0x575757},
        {0xF00F, 0xFF0000}, {0xF0F0, 0x00FF00}, {0x0000, 0x000000}, {0xF123, 0x332211},
    };
    for (const Case& c : cases) EXPECT_EQ(VideoRenderer::ConvertColour(c.word), c.colour) << std::hex << c.word;
}

TEST(VideoPalette, UploadReadsSelectedPagesFromConsecutiveBlocks) {
    // Each 1 KB block of the source is filled with its own colour word.
    struct Case {
        uint16_t pages;
        uint16_t want[6];  // colour word expected in each page (0 = untouched)
    };
    const Case cases[] = {
        {0b000101, {0xF001, 0, 0xF003, 0, 0, 0}},  // deselected page 1 skips its block
        {0b000100, {0, 0, 0xF001, 0, 0, 0}},       // leading deselected pages do not
        {0b111111, {0xF001, 0xF002, 0xF003, 0xF004, 0xF005, 0xF006}},
        {0b100010, {0, 0xF001, 0, 0, 0, 0xF005}},
    };
    for (const Case& c : cases) {
        VideoScene scene;
        auto r = std::make_unique<VideoRenderer>();
        const uint32_t base = 0x4000;
        for (int block = 0; block < 6; ++block)
            for (int k = 0; k < 512; ++k) scene.PutWord(base + 1024 * block + 2 * k, uint16_t(0xF001 + block));
        scene.SetRegister(0x80010A, 0x9040);
        scene.SetRegister(0x800170, c.pages);
        scene.Connect(*r);
        r->UploadPalette();
        for (int page = 0; page < 6; ++page) {
            const uint32_t want = c.want[page] ? VideoRenderer::ConvertColour(c.want[page]) : 0;
            EXPECT_EQ(r->palette[512 * page], want) << "pages " << c.pages << " page " << page;
            EXPECT_EQ(r->palette[512 * page + 511], want) << "pages " << c.pages << " page " << page;
        }
    }
}

TEST(VideoPalette, SourcePastVideoRamReadsBlack) {
    VideoScene scene;
    auto r = std::make_unique<VideoRenderer>();
    for (uint32_t i = 0; i < VideoRenderer::kPaletteSize; ++i) r->palette[i] = 0x123456;
    for (uint32_t o = 0x2F000; o < 0x30000; o += 2) scene.PutWord(o, 0xFFFF);
    scene.SetRegister(0x80010A, 0x92FC);  // the last 1 KB of video RAM, then the empty window
    scene.SetRegister(0x800170, 0x3F);
    scene.Connect(*r);
    r->UploadPalette();
    EXPECT_EQ(r->palette[0], 0xFFFFFFu);
    EXPECT_EQ(r->palette[511], 0xFFFFFFu);
    for (uint32_t i = 512; i < VideoRenderer::kPaletteSize; ++i) ASSERT_EQ(r->palette[i], 0u) << i;
}

TEST(VideoCompose, LabelledObjectPixelsCarryTheirPalette) {
    ComposeRig rig;
    rig.scene.SetRegister(0x800166, ComposeRig::Order(0, 1, 2, 3));
    rig.r->layerMask = 1 | 2;
    rig.r->labelObjects = 1;
    rig.Object(1);
    EXPECT_EQ(rig.Pixel(100), 0x85000000u | kObjectIndex);
    EXPECT_EQ(rig.Pixel(99), LayerIndex(1)) << "tile pixels carry no label";
    // A hidden object pixel is labelled with the index bits 4-8 of what shows.
    rig.Object(0);
    EXPECT_EQ(rig.Pixel(100), 0x80000000u | LayerIndex(1));
    rig.scene.PutMapEntry(0, 0x9000, 8 + 100 / 8, 2, 0, 0x0007);
    EXPECT_EQ(rig.Pixel(100), 0x87000000u | (LayerIndex(1) + 7 * 16));
}

TEST(VideoCompose, BackdropGapsFillByMirroring) {
    auto r = std::make_unique<VideoRenderer>();
    r->margin = 16;
    const uint16_t B = VideoRenderer::kBackdrop;
    const int W = 384 + 32;
    auto lineWithRun = [&](int start, int length) {
        std::vector<uint16_t> line(W);
        for (int i = 0; i < W; ++i) line[i] = uint16_t(i);
        for (int i = start; i < start + length; ++i) line[i] = B;
        return line;
    };
    // A run of 10 between two drawn entries: the left half mirrors about the left neighbour.
    auto ten = lineWithRun(100, 10);
    r->FillBackdropGaps(ten.data(), W);
    for (int k = 100; k < 105; ++k) EXPECT_EQ(ten[k], 2 * 99 - k) << k;
    for (int k = 105; k < 110; ++k) EXPECT_EQ(ten[k], 2 * 110 - k) << k;
    // Odd run: the middle entry is a tie and goes left.
    auto three = lineWithRun(100, 3);
    r->FillBackdropGaps(three.data(), W);
    EXPECT_EQ(three[101], 97);
    // A run of 17 stays.
    auto long_ = lineWithRun(100, 17);
    r->FillBackdropGaps(long_.data(), W);
    for (int k = 100; k < 117; ++k) EXPECT_EQ(long_[k], B) << k;
    // A run at the start mirrors about its right neighbour; a mirror that lands on
    // backdrop takes the anchor instead.
    auto edge = lineWithRun(0, 4);
    edge[6] = B;
    edge[7] = B;
    r->FillBackdropGaps(edge.data(), W);
    EXPECT_EQ(edge[3], 5);
    EXPECT_EQ(edge[2], 4);
    EXPECT_EQ(edge[1], 4) << "mirror at 7 is backdrop: the anchor's value";
    EXPECT_EQ(edge[6], 4) << "a run of 2: the first mirrors left";
    EXPECT_EQ(edge[7], 9) << "the second mirrors right";
    // A run at the end mirrors about its left neighbour, even past the middle.
    auto tail = lineWithRun(W - 5, 5);
    r->FillBackdropGaps(tail.data(), W);
    EXPECT_EQ(tail[W - 1], W - 6 - 5);
    // The whole line stays backdrop.
    std::vector<uint16_t> all(W, B);
    r->margin = 64;
    r->FillBackdropGaps(all.data(), W);
    for (int k = 0; k < W; ++k) ASSERT_EQ(all[k], B);
}

TEST(VideoCompose, CraftedRegistersStayInsideEveryBuffer) {
    // Extreme register values, a full list of odd objects and a short graphics
    // region: the sanitizers watch every read and write.
    for (uint16_t fill : {uint16_t(0xFFFF), uint16_t(0x8000), uint16_t(0x7FFF), uint16_t(0x93FF)}) {
        VideoScene scene;
        auto r = std::make_unique<VideoRenderer>();
        for (auto& v : scene.regsA) v = fill;
        for (auto& v : scene.regsB) v = fill;
        for (auto& v : scene.outputRegs) v = fill;
        for (size_t i = 0; i < scene.videoRam.size(); ++i) scene.videoRam[i] = uint8_t(fill >> (i & 8));
        for (size_t i = 0; i < scene.objectRam.size(); ++i) scene.objectRam[i] = uint8_t(i * 37 + fill);
        scene.graphics.assign(0x800123, 0x5A);
        scene.Connect(*r);
        r->UploadPalette();
        r->LatchObjects(scene.objectRam.data());
        r->LatchObjects(scene.objectRam.data() + VideoRenderer::kObjectBankBytes);
        std::vector<uint32_t> out(VideoRenderer::kMaxLineWidth);
        std::vector<uint32_t> reference(VideoRenderer::kMaxLineWidth);
        // Odd values must still draw what the board's rules say, not only stay in bounds.
        auto expectLine = [&](int line) {
            std::fill(out.begin(), out.end(), 0xDEADBEEF);
            r->RenderLine(line, out.data());
            ReferenceRenderLine(*r, line, reference.data());
            const int width = 384 + 2 * int(std::min(r->margin, VideoRenderer::kMaxMargin));
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(out[x], reference[x])
                    << "fill " << fill << " margin " << r->margin << " line " << line << " x " << x;
            }
        };
        for (uint32_t margin : {0u, 64u, 1000u}) {
            r->margin = margin;
            r->fillGaps = 1;
            for (int line = 0; line < 224; ++line) {
                expectLine(line);
                if (HasFatalFailure()) return;
            }
        }
        r->lastObject = 4092;
        expectLine(0);
    }
}

}  // namespace
}  // namespace quillmar::test
