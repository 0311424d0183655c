// Palette uploads: board colour words converted once, so composing a line is a
// table lookup per pixel.
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

uint32_t VideoRenderer::ConvertColour(uint16_t word) {
    // Brightness 0 is a third of full; 15 is full.
    const uint32_t f = 255 + 34 * uint32_t(word >> 12);
    const uint32_t red = ((word >> 8) & 15) * f / 45;
    const uint32_t green = ((word >> 4) & 15) * f / 45;
    const uint32_t blue = (word & 15) * f / 45;
    return red + green * 256 + blue * 65536;
}

void VideoRenderer::UploadPalette() {
    const uint32_t base = (uint32_t(regsA[kRegPaletteBase]) * 256) & 0x3FC00;
    const uint32_t pages = regsB[kRegPalettePages];
    uint32_t o = base;
    for (uint32_t n = 0; n < 6; ++n) {
        if (pages & (1u << n)) {
            for (uint32_t k = 0; k < 512; ++k)
                palette[512 * n + k] = ConvertColour(video::WindowWord(videoRam, o + 2 * k));
            o += 1024;
        } else if (o != base) {
            // Past the first selected page, a deselected one still skips its block.
            o += 1024;
        }
    }
}

}  // namespace quillmar
