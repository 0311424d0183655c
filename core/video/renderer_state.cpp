// Construction, connection, reset and the VIDE state section.
#include <cstdlib>
#include <cstring>

#include "core/base/env.h"
#include "core/base/state_stream.h"
#include "core/video/avx2_paths.h"
#include "core/video/block_rows.h"
#include "core/video/kept_rows.h"
#include "core/video/line_cache.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace video {
// As large as video RAM, so an offset valid there stays in bounds here; the alignment also suits
// Connect's view of it as 16-bit words.
alignas(16) const uint8_t kZeroBytes[kVideoRamSize] = {};
alignas(16) const uint64_t kRowConstants[4][2] = {{0x00AA00AA00AA00AAull, 0x00AA00AA00AA00AAull},
                                                  {0x0000CCCC0000CCCCull, 0x0000CCCC0000CCCCull},
                                                  {0x00000000F0F0F0F0ull, 0x00000000F0F0F0F0ull},
                                                  {0x0F0F0F0F0F0F0F0Full, 0x0F0F0F0F0F0F0F0Full}};
}  // namespace video

// The kept lines' indices are left as they come: nothing reads a column
// before it is decoded.
VideoRenderer::VideoRenderer() : lineCache(std::make_unique<video::LineCache>()), keptRows(new video::KeptRows) {
    Connect(nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    // A function-local static, so the host is probed once and later renderers reuse the answer.
    static const bool hostHasAvx2 = video::HostHasAvx2();
    useAvx2 = hostHasAvx2 ? 1 : 0;
    static const bool hostHasGfni = video::HostHasGfni();
    useGfni = hostHasGfni ? 1 : 0;
}

// Defined here because unique_ptr needs LineCache and KeptRows complete to delete them, and the
// header only declares them.
VideoRenderer::~VideoRenderer() = default;

void VideoRenderer::Connect(const uint8_t* graphicsRegion, uint64_t graphicsRegionSize, const uint8_t* videoRamBytes,
                            const uint16_t* registersA, const uint16_t* registersB, const uint16_t* outputRegisters) {
    const auto* zeroWords = reinterpret_cast<const uint16_t*>(video::kZeroBytes);
    graphics = graphicsRegion ? graphicsRegion : video::kZeroBytes;
    // Size 0 goes with the zero block: tile row addresses start at 0x800000, so the tile layers
    // reject every row instead of reading past the block.
    graphicsSize = graphicsRegion ? graphicsRegionSize : 0;
    videoRam = videoRamBytes ? videoRamBytes : video::kZeroBytes;
    regsA = registersA ? registersA : zeroWords;
    regsB = registersB ? registersB : zeroWords;
    outputRegs = outputRegisters ? outputRegisters : zeroWords;
    // Counted even when the pointers are unchanged: kept plane lines compare this number and drop
    // their decoded columns when it differs.
    ++connection;
}

uint32_t VideoRenderer::LayerMaskFromText(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (end == text) return 0;
    // Trailing text is ignored and only the low 32 bits stay: "0x0E" gives 14, "6abc" gives 6,
    // "-1" gives 0xFFFFFFFF.
    return uint32_t(v);
}

void VideoRenderer::ApplyLayerMaskEnvironment() {
    static const char* const text = EnvValue("QUILLMAR_LAYERS");
    if (text) layerMask = LayerMaskFromText(text);
}

void VideoRenderer::Clear() {
    std::memset(palette, 0, sizeof palette);
    std::memset(objects, 0, sizeof objects);
    objectPriority = 0;
    // Entries are four words long, so -4 is one entry below index 0 and means an empty list.
    lastObject = -4;
}

void VideoRenderer::Serialize(StateStream& stream) {
    stream.Tag(SectionTag("VIDE"));
    // Both targets hold numbers little-endian, as the stream does.
    stream.Transfer(palette, sizeof palette);
    stream.Transfer(objects, sizeof objects);
    stream.Value(objectPriority);
    // Read into a copy, so a rejected index never reaches lastObject; the accepted range is -4 to
    // 4092, the last whole entry.
    int32_t last = lastObject;
    stream.Value(last);
    if (stream.writing) return;
    // The drawing walks the list down from this index: never trust it past the list.
    if (last < -4 || last > int32_t(kObjectWords) - 4) {
        // By now the palette, objects and priority have already been replaced; only lastObject
        // keeps its old value.
        stream.ok = 0;
        return;
    }
    lastObject = last;
}

}  // namespace quillmar
