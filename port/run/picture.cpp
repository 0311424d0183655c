// The picture as the player sees it: a copy of the board's frame with the
// overlays and the STOPPED or SPEED banner, and its enlargement for the menu.
#include <cstdio>

#include "core/machine/machine.h"
#include "port/menu/overlay.h"
#include "port/run/port.h"

namespace port {

void Port::Picture(std::vector<uint32_t>& out) const {
    const quillmar::Machine& m = *machine;
    const int32_t width = m.lineWidth;
    const size_t count = std::min(size_t(width) * quillmar::kFrameBufferLines, m.frameBuffer.size());
    out.assign(m.frameBuffer.begin(), m.frameBuffer.begin() + std::ptrdiff_t(count));
    out.resize(size_t(width) * quillmar::kFrameBufferLines, 0);
    const int32_t height = int32_t(quillmar::kFrameBufferLines);
    DrawOverlay(out.data(), width, height);
    const int32_t divisor = menu.SpeedDivisor();
    if (!stopped && divisor <= 1) return;
    char text[64];
    if (stopped)
        std::snprintf(text, sizeof text, "STOPPED  frame %llu", static_cast<unsigned long long>(frameCount));
    else
        std::snprintf(text, sizeof text, "SPEED 1/%d", divisor);
    DrawBanner(out.data(), width, height, text);
}

void Port::MenuSnapshot(std::vector<uint32_t>& out, int32_t& width, int32_t& height) const {
    std::vector<uint32_t> picture;
    Picture(picture);
    EnlargeForMenu(picture, machine->lineWidth, out, width, height);
}

}  // namespace port
