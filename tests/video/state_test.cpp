// The VIDE section: layout, round trip and what a load refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/base/state_stream.h"
#include "core/video/video_renderer.h"

namespace quillmar::test {
namespace {

// A fixed seed makes runs repeatable. lastObject comes out as a multiple of 4 from -4 to 4088,
// inside the range a load accepts, so a saved section is good until a test damages it.
void Randomise(VideoRenderer& r, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& c : r.palette) c = rng() & 0xFFFFFF;
    for (auto& w : r.objects) w = uint16_t(rng());
    r.objectPriority = uint16_t(rng());
    r.lastObject = int32_t(rng() % 1024) * 4 - 4;
}

std::vector<uint8_t> Save(VideoRenderer& r) {
    std::vector<uint8_t> bytes;
    StateStream s = StateStream::ForWriting(bytes);
    r.Serialize(s);
    return bytes;
}

TEST(VideoState, SectionLayoutAndRoundTrip) {
    auto a = std::make_unique<VideoRenderer>();
    Randomise(*a, 7);
    // These values have unequal bytes, so a swapped byte order would show in the comparisons
    // below.
    a->palette[1] = 0x00CCBBAA;
    a->objects[1] = 0x1234;
    a->objectPriority = 0xBEEF;
    a->lastObject = 16;
    std::vector<uint8_t> bytes = Save(*a);
    // The tag, 3072 colours of 4 bytes, 4096 object words, the priority word and lastObject: 4 +
    // 12288 + 8192 + 2 + 4 = 20490.
    ASSERT_EQ(bytes.size(), 20490u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "EDIV", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4 + 4, "\xAA\xBB\xCC\x00", 4)) << "palette little-endian";
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4 + 12288 + 2, "\x34\x12", 2)) << "objects in host form";
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4 + 12288 + 8192, "\xEF\xBE\x10\x00\x00\x00", 6));

    auto b = std::make_unique<VideoRenderer>();
    StateStream in = StateStream::ForReading(bytes);
    b->Serialize(in);
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(in.position, bytes.size());
    EXPECT_EQ(0, std::memcmp(a->palette, b->palette, sizeof a->palette));
    EXPECT_EQ(0, std::memcmp(a->objects, b->objects, sizeof a->objects));
    EXPECT_EQ(b->objectPriority, 0xBEEF);
    EXPECT_EQ(b->lastObject, 16);
    // Saving the loaded copy again compares everything the section holds, not just the fields
    // checked above.
    EXPECT_EQ(Save(*b), bytes);
}

TEST(VideoState, LoadRefusesBadSections) {
    auto source = std::make_unique<VideoRenderer>();
    Randomise(*source, 9);
    const std::vector<uint8_t> good = Save(*source);
    struct Case {
        const char* name;
        int32_t lastObject;  // patched into the section; 0x7FFF means keep
        bool wrongTag, truncate;
        bool ok;
    };
    const Case cases[] = {
        {"-4 is an empty list", -4, false, false, true},
        {"4092 is the last entry", 4092, false, false, true},
        {"-5 is refused", -5, false, false, false},
        {"4093 is refused", 4093, false, false, false},
        {"far out is refused", 1 << 30, false, false, false},
        {"a wrong tag is refused", 0x7FFF, true, false, false},
        {"a short section is refused", 0x7FFF, false, true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // lastObject is the section's final four bytes, so it can be patched from the end.
        if (c.lastObject != 0x7FFF) std::memcpy(bytes.data() + bytes.size() - 4, &c.lastObject, 4);
        if (c.wrongTag) bytes[0] = 'X';
        // Losing one byte cuts lastObject short while the fields before it stay whole.
        if (c.truncate) bytes.resize(bytes.size() - 1);
        auto r = std::make_unique<VideoRenderer>();
        StateStream in = StateStream::ForReading(bytes);
        r->Serialize(in);
        EXPECT_EQ(bool(in.ok), c.ok) << c.name;
        // This is checked after refused loads too: lastObject serves as an index into the 4096
        // object words, so a bad value must not be left behind.
        EXPECT_GE(r->lastObject, -4) << c.name;
        EXPECT_LE(r->lastObject, 4092) << c.name;
        if (c.ok) {
            EXPECT_EQ(r->lastObject, c.lastObject) << c.name;
        }
    }
}

// Clear must empty the palette and the object list, where a lastObject of -4 means no entries, but
// leave the two settings made here as they were.
TEST(VideoState, ClearKeepsTheLayerMaskAndMargin) {
    auto r = std::make_unique<VideoRenderer>();
    Randomise(*r, 3);
    r->layerMask = 5;
    r->margin = 20;
    r->Clear();
    for (uint32_t c : r->palette) ASSERT_EQ(c, 0u);
    for (uint16_t w : r->objects) ASSERT_EQ(w, 0u);
    EXPECT_EQ(r->objectPriority, 0);
    EXPECT_EQ(r->lastObject, -4);
    EXPECT_EQ(r->layerMask, 5u);
    EXPECT_EQ(r->margin, 20u);
}

}  // namespace
}  // namespace quillmar::test
