#pragma once
// The pictures behind the scene that the set's program draws: discs, rings
// and diamonds for the objects; bricks, stripes and round windows for the
// three tile layers. Each tile's pens change with its code and row, so a tile
// fetched from the wrong place shows in the picture. make_testset puts them into the set's graphics;
// the video test checks they arrive where the renderer reads them.
#include <cstdint>
#include <vector>

namespace quillmar::test {

// The region must reach this far to hold the scene's tiles.
inline constexpr uint64_t kSceneGraphicsEnd = 0x800000 + 0x10000 + 8 * 512;

// Writes the scene's tiles into a graphics region in the renderer's order.
void DrawSceneGraphics(std::vector<uint8_t>& region);

}  // namespace quillmar::test
