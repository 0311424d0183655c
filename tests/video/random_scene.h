#pragma once
// Seeded random scenes: layers, scroll, row scroll, objects, priorities and
// palette, with some map bases, codes and objects out of reach on purpose.
#include <cstdint>
#include <random>

#include "tests/video/scene.h"

namespace quillmar::test {

struct RandomSceneOptions {
    bool extensions = false;  // margin, shifts, hooks, gap filling, labels
};

class RandomScenes {
public:
    RandomScenes();
    // Fills the scene and the renderer anew from the seed.
    void Make(uint32_t seed, VideoScene& scene, VideoRenderer& r, const RandomSceneOptions& options);

private:
    std::vector<uint8_t> graphics_;  // made once: 8 MB of objects, then the tiles
};

}  // namespace quillmar::test
