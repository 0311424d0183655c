/*
 * Assembles the board and puts it in its power-on state. The constructor allocates the memories,
 * hands their raw pointers to the 68000 context, the renderer and the optional sound driver, and
 * then calls Reset. Reset clears the memories in place, so those pointers stay valid. The ROM set
 * is referenced rather than copied for the program and opcode images, so it must outlive the
 * board.
 */
#include "core/machine/machine.h"

#include <cstring>

#include "core/base/env.h"

namespace quillmar {

Machine::Machine(const RomSet& set, const char* soundProgramId)
    : qsound(set.qsound.data(), set.qsound.size()),
      workRam(kWorkRamSize, 0),
      videoRam(kVideoRamSize, 0),
      objectRam(kObjectRamSize, 0),
      extraRam(kExtraRamSize, 0),
      romSet(&set),
      frameBuffer(size_t(kFrameBufferWidth) * kFrameBufferLines, 0) {
    std::memset(sharedRam, 0, sizeof sharedRam);
    std::memset(z80Ram, 0, sizeof z80Ram);
    std::memset(regsA, 0, sizeof regsA);
    std::memset(regsB, 0, sizeof regsB);
    std::memset(outputRegs, 0, sizeof outputRegs);
    rasterCounter[0] = rasterCounter[1] = 0;
    rasterReload[0] = rasterReload[1] = 0;

    m68k.supervisor = 1;
    m68k.interruptMask = 7;
    m68k.bus = this;
    m68k.watchLow = 1;  // watch off
    m68k.watchHigh = 0;
    z80.bus = this;
    PublishZ80Pages();

    renderer.Connect(set.graphics.data(), set.graphics.size(), videoRam.data(), regsA, regsB, outputRegs);
    renderer.ApplyLayerMaskEnvironment();

    m68k.workRam = workRam.data();
    m68k.videoRam = videoRam.data();
    m68k.videoRamSize = kVideoRamSize;
    m68k.programRom = set.program.data();
    m68k.opcodes = set.opcodes.data();
    m68k.programSize = uint32_t(set.program.size());
    // The board's work RAM and program ROM have no side effects to pass through.
    m68k.ReachMemoryInPlace(true);

    // For an unknown sound program driver stays null, which is why code elsewhere tests it before
    // use.
    if (IsKnownSoundProgram(set.z80.data(), set.z80.size(), soundProgramId)) {
        driver = std::make_unique<SoundDriver>(
            set.z80.data(), set.z80.size(), sharedRam,
            [this](uint8_t reg, uint16_t data, uint32_t cycles) { QueueChipWrite(reg, data, cycles); });
    }
    if (EnvValue("QUILLMAR_SOUND_GAPS")) soundGaps = std::make_unique<std::map<uint16_t, SoundGapStats>>();

    // Reset comes last because it clears the renderer and resets both processors, which need their
    // buses and memory views connected first.
    Reset();
}

Machine::~Machine() = default;

void Machine::Reset() {
    std::memset(workRam.data(), 0, workRam.size());
    std::memset(videoRam.data(), 0, videoRam.size());
    std::memset(objectRam.data(), 0, objectRam.size());
    std::memset(extraRam.data(), 0, extraRam.size());
    std::memset(sharedRam, 0, sizeof sharedRam);
    std::memset(z80Ram, 0, sizeof z80Ram);

    music.ResetScalars();

    std::memset(regsA, 0, sizeof regsA);
    std::memset(regsB, 0, sizeof regsB);
    std::memset(outputRegs, 0, sizeof outputRegs);
    // Map bases and the row-scroll table as the board comes up.
    regsA[0] = 0x9200;
    regsA[1] = 0x9000;
    regsA[2] = 0x9040;
    regsA[3] = 0x9080;
    regsA[4] = 0x9100;

    scanline = 0;
    // lineEnd and the 68000's cycle count restart together, since the beam position is worked out
    // from their difference.
    lineEnd = 0;
    m68k.cycles = 0;
    vblankPending = 0;
    rasterPending = 0;
    rasterCounter[0] = rasterCounter[1] = 0;
    rasterLatch = 0;
    rasterReload[0] = rasterReload[1] = 0x1FF;
    rasterPosition = 0;
    objectBank = 0;
    z80Running = 0;
    z80Bank = 0;

    soundClock = 0;
    // These deadlines are measured on soundClock, so they restart with it: the first interrupt is
    // due at cycle 32000 and the first sample at 332.
    nextZ80Irq = kZ80IrqPeriod;
    samplesMade = 0;
    nextSampleTime = kFirstSampleTime;
    z80.cycles = 0;
    frameCount = 0;
    samples.clear();

    // The restarted sound clock would leave queued writes due on the old one,
    // holding back everything behind them; a reset starts the queue afresh.
    chipQueue.clear();
    // The head counts entries at the front of chipQueue, so it must return to 0 when the queue is
    // emptied.
    chipQueueHead = 0;
    queueHeadDue = 0;
    lastChipApplied = 0;
    lastZ80ChipWrite = 0;  // the Z80's clock starts again from 0
    driverTickPending = 0;
    unmatchedSince = 0;

    renderer.Clear();
    qsound.Init();
    z80.Reset();
    m68k.Reset();
}

}  // namespace quillmar
