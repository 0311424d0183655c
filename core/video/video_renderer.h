#pragma once
// The picture maker: three scrolling tile layers, the objects latched at VBLANK
// and the converted palette, composed one visible line at a time into 32-bit
// pixels (0x00BBGGRR). It reads the board's memories through plain views that
// its owner sets, so it can also run on its own.
#include <cstdint>
#include <memory>

#include "core/video/line_plan.h"
#include "core/video/object_line_index.h"
#include "core/video/video_registers.h"

namespace quillmar {

struct StateStream;
class VideoRenderer;
namespace video {
struct LineCache;
struct KeptRows;
}  // namespace video

// Extension points. Nothing in the game programs sets them.
// Returns true to skip the object entry.
using ObjectFilterHook = bool (*)(uint32_t code, uint16_t attribute);
// Horizontal shift of an object in the wide line; entry = word index / 4.
using ObjectShiftHook = int32_t (*)(uint32_t code, uint16_t attribute, int32_t entry);
// May rewrite the list just latched and where it ends (endMarker is 0x8000).
using ObjectListHook = void (*)(uint16_t* objects, int32_t& lastObject, uint32_t endMarker, VideoRenderer& renderer);
// Offered tiles that reach outside the normal picture on a wide line; returns
// true to draw code and attribute (both 0 on entry) in place of the map entry.
using TileOverrideHook = bool (*)(int32_t layer, int32_t column, int32_t row, int32_t position, uint16_t& code,
                                  uint16_t& attribute);

class VideoRenderer {
public:
    // Fixed sizes of the board.
    static constexpr int32_t kLineWidth = 384;
    static constexpr uint32_t kMaxMargin = 64;
    static constexpr int32_t kMaxLineWidth = kLineWidth + 2 * int32_t(kMaxMargin);
    static constexpr int32_t kVisibleLines = 224;
    static constexpr int32_t kFirstVisibleScanline = 16;
    static constexpr uint32_t kPaletteSize = 3072;
    static constexpr uint16_t kBackdrop = 0xBFF;
    static constexpr uint32_t kObjectWords = 4096;
    static constexpr uint32_t kObjectBankBytes = 0x2000;
    static constexpr uint64_t kTileGraphicsBase = 0x800000;

    uint32_t layerMask = 15;  // bit 0 objects, bits 1-3 tile layers 1-3
    ObjectFilterHook objectFilter = nullptr;
    uint8_t labelObjects = 0;
    ObjectListHook objectListHook = nullptr;
    uint32_t margin = 0;  // wide margin on each side, 0 to 64
    int32_t layerShift[3] = {0, 0, 0};
    const int16_t* rowShift = nullptr;  // 1,024 entries, or null
    ObjectShiftHook objectShift = nullptr;
    TileOverrideHook tileOverride = nullptr;
    uint8_t fillGaps = 0;
    // 1: the AVX2 loops, which draw the same; set at construction where the
    // host runs them. Never set it on a host without them.
    uint8_t useAvx2 = 0;
    // 1 with useAvx2: the objects' block rows decoded by GFNI, which draws
    // the same; set at construction where the host has it.
    uint8_t useGfni = 0;
    const uint8_t* graphics = nullptr;
    uint64_t graphicsSize = 0;
    const uint8_t* videoRam = nullptr;     // kVideoRamSize bytes, 68000 byte order
    const uint16_t* regsA = nullptr;       // 32 host words, 0x800100-0x80013F
    const uint16_t* regsB = nullptr;       // 32 host words, 0x800140-0x80017F
    const uint16_t* outputRegs = nullptr;  // 6 host words, 0x400000-0x40000B
    uint32_t palette[kPaletteSize] = {};
    uint16_t objects[kObjectWords] = {};
    uint16_t objectPriority = 0;
    int32_t lastObject = -4;
    // Built at each latch; a line checks it against the list and rebuilds it
    // when the list was changed some other way.
    video::ObjectLineIndex objectIndex;
    video::LinePlanCache linePlan;
    // The last frame's lines with what they were drawn from; Connect counts
    // up `connection`, so new graphics bytes behind the same view are seen.
    std::unique_ptr<video::LineCache> lineCache;
    // The tile layers' plane lines, decoded, for the normal line.
    std::unique_ptr<video::KeptRows> keptRows;
    uint32_t connection = 0;

    // Unconnected views read as zeros, so a fresh renderer draws the backdrop.
    VideoRenderer();
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Points the renderer at the board's memories; null views read as zeros.
    // The graphics region is read-only while connected: after changing its
    // bytes, connect again.
    void Connect(const uint8_t* graphicsRegion, uint64_t graphicsRegionSize, const uint8_t* videoRamBytes,
                 const uint16_t* registersA, const uint16_t* registersB, const uint16_t* outputRegisters);

    // QUILLMAR_LAYERS, looked up once: when set, its value replaces layerMask.
    void ApplyLayerMaskEnvironment();
    // An unsigned number in C notation (decimal, 0x hex, 0 octal); no number gives 0.
    static uint32_t LayerMaskFromText(const char* text);

    // Composes visible line y (0-223) into 384 + 2 x margin pixels at out.
    void RenderLine(int32_t visibleLine, uint32_t* out);
    void ComposeLine(int32_t visibleLine, uint32_t* out);
    void ComposeLineWide(int32_t visibleLine, uint32_t* out);

    // One tile layer (index 0-2) of scanline L into a line of palette indices
    // and a line of mask bytes; layerBit is the layer's draw position bit.
    void DrawTileLayer(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit);
    void DrawTileLayerWide(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit);

    // The objects of scanline L under the eight priority masks.
    void DrawObjects(int32_t scanline, uint16_t* indices, uint8_t* masks, const uint8_t priorityMasks[8]);
    void DrawObjectsWide(int32_t scanline, uint16_t* indices, uint8_t* masks, const uint8_t priorityMasks[8]);

    // Copies an 8 KB object RAM bank (68000 byte order) at VBLANK.
    void LatchObjects(const uint8_t* objectRamBank);
    // Converts the palette pages that B 0x800170 selects from video RAM.
    void UploadPalette();
    // Mirrors short backdrop runs of a wide line from their neighbours.
    void FillBackdropGaps(uint16_t* indices, int32_t length);

    // Palette and object list back to their power-on values.
    void Clear();
    // Section VIDE: palette, object list, priority word, last entry.
    void Serialize(StateStream& stream);

    // One board colour word as 0x00BBGGRR.
    static uint32_t ConvertColour(uint16_t word);
};

}  // namespace quillmar
