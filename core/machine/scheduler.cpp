// The board's time in scanlines: a frame runs lines until line 240 comes round
// again, each line giving the 68000 its slice (two around a raster interrupt),
// the sound side 512 Z80 cycles and the renderer one visible line.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/base/env.h"
#include "core/base/files.h"
#include "core/machine/board_timing.h"
#include "core/machine/machine.h"
#include "core/run/run_m68k.h"

namespace quillmar {

namespace {

constexpr int32_t kFirstVisibleLine = 16;
constexpr int32_t kLastVisibleLine = 239;
constexpr int32_t kMaxMargin = 64;
constexpr int32_t kPictureWidth = 384;
constexpr uint8_t kLevelVblank = 2;
constexpr uint8_t kLevelRaster = 4;
constexpr uint8_t kLevelBoth = 6;

// Read once, at the first frame, and kept for the run.
struct FrameEnvironment {
    bool wideSet = false;
    std::string wide;
    std::FILE* busLog = nullptr;
};

const FrameEnvironment& Environment() {
    static const FrameEnvironment environment = [] {
        FrameEnvironment e;
        if (const char* wide = EnvValue("QUILLMAR_WIDE")) {
            e.wideSet = true;
            e.wide = wide;
        }
        if (const char* path = EnvValue("QUILLMAR_BUS_LOG")) e.busLog = OpenFile(path, "wb");
        return e;
    }();
    return environment;
}

// A decimal integer as the C library reads one: leading blanks, a sign, digits
// up to the first other character; no digits give 0. Saturates far beyond the
// margin's range so no text can overflow it.
int32_t ReadDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    }
    return int32_t(negative ? -value : value);
}

int PopCount6(uint16_t value) { return __builtin_popcount(value & 0x3F); }

// Cycles the video DMA takes from the 68000 on line `line` under arcade timing:
// the tile layers' fetches where their scrolled rows begin, and a pending
// palette upload per page selected.
uint64_t StolenCycles(Machine& m, int32_t line) {
    const int32_t d = (line + 2) % kScanlinesPerFrame;
    const bool outside = d < 240 || d > 257;
    const uint16_t control = m.regsA[kRegVideoControl];
    uint64_t n = 0;
    if ((control & 1) && outside) n += 1;
    if ((control & 2) && outside && ((m.regsA[kRegScroll1Y] + 1 + d) & 7) == 0) n += 100;
    if ((control & 4) && outside && ((m.regsA[kRegScroll2Y] + 1 + d) & 15) == 0) n += 98;
    if ((control & 8) && (d == 0 || (outside && ((m.regsA[kRegScroll3Y] + 1 + d) & 15) == 0))) n += 30;
    if (m.paletteDmaPending) {
        m.paletteDmaPending = 0;
        n += 512 * uint64_t(PopCount6(m.regsB[kRegPalettePages]));
    }
    return n == 0 ? 0 : 4 * n + 2;
}

}  // namespace

void Machine::BeginFrame() {
    const FrameEnvironment& environment = Environment();
    // The renderer's margin is unsigned: a value of 2^31 or more is wide, not negative.
    int64_t margin = environment.wideSet ? int64_t(ReadDecimal(environment.wide)) : int64_t(renderer.margin);
    margin = std::clamp<int64_t>(margin, 0, kMaxMargin);
    renderer.margin = uint32_t(margin);
    lineWidth = kPictureWidth + 2 * int32_t(margin);
}

void Machine::RunFrame() {
    BeginFrame();
    do {
        RunLine();
    } while (scanline != kVblankLine);
    EndFrame();
}

void Machine::EndFrame() {
    const FrameEnvironment& environment = Environment();
    music.Advance();
    ++frameCount;

    if (environment.busLog != nullptr) {
        std::fprintf(environment.busLog, "%llu %llu %llu\n", static_cast<unsigned long long>(frameCount),
                     static_cast<unsigned long long>(m68k.waitTotal), static_cast<unsigned long long>(busStolen));
        std::fflush(environment.busLog);
        m68k.waitTotal = 0;
        busStolen = 0;
    }
}

void Machine::RunLine() {
    const int32_t line = scanline;

    bool rasterDue = false;
    for (int i = 0; i < 2; ++i) {
        rasterCounter[i] = line == 0 ? rasterReload[i] : uint16_t((rasterCounter[i] - 1) & 0x1FF);
        rasterDue |= rasterCounter[i] == 0;
    }
    rasterLatch = rasterPosition;

    if (line == kVblankLine) {
        vblankPending = 1;
        m68k.pendingLevel = rasterPending ? kLevelBoth : kLevelVblank;
        renderer.LatchObjects(objectRam.data() + (objectBank ? kObjectRamSize / 2 : 0));
    }

    // The 68000's deadlines stay where they are: stolen cycles shorten its slice.
    if (arcadeTiming) {
        const uint64_t stolen = StolenCycles(*this, line);
        m68k.cycles += stolen;
        busStolen += stolen;
    }

    const uint64_t start = lineEnd;
    lineEnd = start + kM68KCyclesPerLine * uint64_t(cpuSpeed);
    if (rasterDue) {
        RunM68K(m68k, start + 4 * uint64_t(rasterLatch), cpuMode);
        rasterPending = 1;
        m68k.pendingLevel = vblankPending ? kLevelBoth : kLevelRaster;
    }
    RunM68K(m68k, lineEnd, cpuMode);

    RunSound(kZ80CyclesPerLine);

    if (line >= kFirstVisibleLine && line <= kLastVisibleLine) {
        const int32_t visible = line - kFirstVisibleLine;
        renderer.RenderLine(visible, frameBuffer.data() + size_t(visible) * size_t(lineWidth));
    }
    scanline = (line + 1) % kScanlinesPerFrame;
}

}  // namespace quillmar
