// The renderer against the slow reference on seeded random scenes, and the
// wide path against the fast one on the columns they share.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/base/state_stream.h"
#include "core/video/avx2_paths.h"
#include "tests/video/random_scene.h"
#include "tests/video/reference_renderer.h"

namespace quillmar::test {
namespace {

struct Fixture {
    RandomScenes scenes;
    VideoScene scene;
    std::unique_ptr<VideoRenderer> renderer = std::make_unique<VideoRenderer>();
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Lines to compare: the first, the last and a random few in between.
std::vector<int> LinesOf(uint32_t seed, int count) {
    std::mt19937 rng(seed ^ 0x5EED);
    std::vector<int> lines = {0, 223};
    for (int i = 0; i < count; ++i) lines.push_back(int(rng() % 224));
    return lines;
}

void ExpectLinesSameAsReference(VideoRenderer& r, uint32_t seed, int count) {
    uint32_t real[VideoRenderer::kMaxLineWidth + 8];
    uint32_t reference[VideoRenderer::kMaxLineWidth];
    const int width = 384 + 2 * int(r.margin);
    for (int line : LinesOf(seed, count)) {
        for (auto& p : real) p = 0xDEADBEEF;
        r.RenderLine(line, real);
        ReferenceRenderLine(r, line, reference);
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(real[x], reference[x])
                << "seed " << seed << " line " << line << " x " << x << " margin " << r.margin;
        }
        for (int x = width; x < width + 8; ++x) ASSERT_EQ(real[x], 0xDEADBEEF) << "wrote past the line";
    }
}

void ExpectSameAsReference(bool extensions, uint32_t firstSeed, uint32_t scenes) {
    Fixture& f = Shared();
    VideoRenderer& r = *f.renderer;
    for (uint32_t seed = firstSeed; seed < firstSeed + scenes; ++seed) {
        f.scenes.Make(seed, f.scene, r, RandomSceneOptions{extensions});
        ExpectLinesSameAsReference(r, seed, 12);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(VideoDifferential, FastPathMatchesReference) { ExpectSameAsReference(false, 1, 200); }

TEST(VideoDifferential, WidePathWithExtensionsMatchesReference) { ExpectSameAsReference(true, 1001, 150); }

// The renderer takes its AVX2 loops (and GFNI's decoding) where the host has
// them; each set of loops is held to the reference here, whichever this host
// would take.
struct VectorLoops {
    VideoRenderer& r;
    uint8_t wasAvx2, wasGfni;
    VectorLoops(VideoRenderer& renderer, uint8_t avx2, uint8_t gfni)
        : r(renderer), wasAvx2(renderer.useAvx2), wasGfni(renderer.useGfni) {
        r.useAvx2 = avx2;
        r.useGfni = gfni;
    }
    ~VectorLoops() {
        r.useAvx2 = wasAvx2;
        r.useGfni = wasGfni;
    }
};

TEST(VideoDifferential, Sse2LoopsMatchReference) {
    VectorLoops loops(*Shared().renderer, 0, 0);
    ExpectSameAsReference(false, 1, 200);
    ExpectSameAsReference(true, 1001, 150);
}

TEST(VideoDifferential, Avx2LoopsMatchReference) {
    if (!video::HostHasAvx2()) GTEST_SKIP() << "this host has no AVX2";
    VectorLoops loops(*Shared().renderer, 1, 0);
    ExpectSameAsReference(false, 1, 200);
    ExpectSameAsReference(true, 1001, 150);
}

TEST(VideoDifferential, GfniLoopsMatchReference) {
    if (!video::HostHasGfni()) GTEST_SKIP() << "this host has no GFNI";
    VectorLoops loops(*Shared().renderer, 1, 1);
    ExpectSameAsReference(false, 1, 200);
    ExpectSameAsReference(true, 1001, 150);
}

// The lines keep up with an object list changed after they were drawn from it,
// whether by a loaded state or by writes straight into the list.
TEST(VideoDifferential, ObjectListChangedOutsideTheLatchIsDrawn) {
    Fixture& f = Shared();
    VideoRenderer& r = *f.renderer;
    std::vector<uint8_t> saved;
    for (uint32_t seed = 7001; seed < 7041; ++seed) {
        // A state saved from the previous scene, loaded under this one's registers.
        f.scenes.Make(seed, f.scene, r, RandomSceneOptions{false});
        ExpectLinesSameAsReference(r, seed, 4);
        if (!saved.empty()) {
            StateStream in = StateStream::ForReading(saved);
            r.Serialize(in);
            ASSERT_TRUE(in.ok);
            ExpectLinesSameAsReference(r, seed, 4);
        }
        saved.clear();
        StateStream out = StateStream::ForWriting(saved);
        r.Serialize(out);

        // Entries moved, resized and reclassed in place, and the list's end moved.
        std::mt19937 rng(seed);
        for (int k = 0; k < 32; ++k) r.objects[rng() % VideoRenderer::kObjectWords] = uint16_t(rng());
        ExpectLinesSameAsReference(r, seed, 4);
        r.lastObject = int32_t(rng() % 1024) * 4 - 4;
        ExpectLinesSameAsReference(r, seed, 4);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(VideoDifferential, WideMarginAgreesWithFastPathOnCommonColumns) {
    Fixture& f = Shared();
    VideoRenderer& r = *f.renderer;
    uint32_t fast[VideoRenderer::kLineWidth];
    uint32_t wide[VideoRenderer::kMaxLineWidth];
    for (uint32_t seed = 5001; seed < 5061; ++seed) {
        f.scenes.Make(seed, f.scene, r, RandomSceneOptions{false});
        const uint32_t margin = 1 + seed % 64;
        for (int line : LinesOf(seed, 16)) {
            r.margin = 0;
            r.RenderLine(line, fast);
            r.margin = margin;
            r.RenderLine(line, wide);
            ASSERT_EQ(0, std::memcmp(fast, wide + margin, sizeof fast)) << "seed " << seed << " line " << line;
        }
        r.margin = 0;
        // The wide routine itself, with nothing to widen, is the fast one.
        for (int line : LinesOf(seed, 4)) {
            r.ComposeLine(line, fast);
            r.ComposeLineWide(line, wide);
            ASSERT_EQ(0, std::memcmp(fast, wide, sizeof fast)) << "seed " << seed << " line " << line;
        }
    }
}

}  // namespace
}  // namespace quillmar::test
