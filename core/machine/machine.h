#pragma once
// The whole RVX-5 board in one object: the bus of both processors, their
// contexts, every memory and register block, the video renderer, the QSound
// model, the serial EEPROM and the music tracking, and the native sound driver
// when the set's sound program is one it knows. The contexts, the renderer and
// the driver hold pointers into it, so it lives in one place on the heap.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/run_mode.h"
#include "core/base/state_stream.h"
#include "core/m68k/m68k_bus.h"
#include "core/m68k/m68k_context.h"
#include "core/machine/board_timing.h"
#include "core/machine/chip_write.h"
#include "core/machine/eeprom.h"
#include "core/machine/music_state.h"
#include "core/romset/rom_set.h"
#include "core/video/video_renderer.h"
#include "sound/driver/sound_driver.h"
#include "sound/qsound/qsound.h"
#include "sound/z80/z80_bus.h"
#include "sound/z80/z80_context.h"

namespace quillmar {

struct TranslationTables;

// Board sizes shared by the memory map, the scheduler and the state; the
// board's clocks are in board_timing.h.
inline constexpr uint32_t kWorkRamSize = 0x10000;
inline constexpr uint32_t kObjectRamSize = 0x4000;
inline constexpr uint32_t kExtraRamSize = 0x4000;
inline constexpr uint32_t kSharedRamSize = 4096;
inline constexpr uint32_t kZ80RamSize = 4096;
inline constexpr uint32_t kFrameBufferWidth = 512;
inline constexpr uint32_t kFrameBufferLines = 224;

class Machine : public M68KBus, public Z80Bus {
public:
    int32_t cpuSpeed = 1;
    std::vector<int16_t> samples;  // stereo interleaved, 24,038 frames a second
    RunMode cpuMode = RunMode::Interp;
    RunMode z80Mode = RunMode::Interp;
    SoundMode soundMode = SoundMode::Z80;
    std::unique_ptr<SoundDriver> driver;  // null when the sound program is not known
    uint64_t writesCompared = 0;
    uint8_t zeroStereoRead = 0;  // Z80 reads of 0xCFFE give 0 (sound test)
    uint64_t busStolen = 0;
    MusicState music;
    uint16_t player1 = 0;
    uint16_t player2 = 0;
    uint8_t serviceCoin = 0;
    uint8_t testSwitch = 0;
    M68KContext m68k;
    Z80Context z80;
    QSound qsound;
    VideoRenderer renderer;
    Eeprom eeprom;
    std::vector<uint8_t> workRam;
    std::vector<uint8_t> videoRam;
    std::vector<uint8_t> objectRam;  // bank 0, then bank 1
    std::vector<uint8_t> extraRam;
    uint8_t sharedRam[kSharedRamSize];
    uint8_t z80Ram[kZ80RamSize];
    uint16_t regsA[32];
    uint16_t regsB[32];
    uint16_t outputRegs[6];
    uint64_t frameCount = 0;
    const RomSet* romSet = nullptr;
    std::vector<uint32_t> frameBuffer;  // line L starts at pixel L x lineWidth
    int32_t lineWidth = 384;
    int32_t scanline = 0;
    uint64_t lineEnd = 0;
    uint8_t vblankPending = 0;
    uint8_t rasterPending = 0;
    uint16_t rasterCounter[2];
    uint16_t rasterLatch = 0;
    uint16_t rasterReload[2];
    uint16_t rasterPosition = 0;
    uint8_t objectBank = 0;
    uint8_t z80Running = 0;
    uint8_t z80Bank = 0;
    uint64_t soundClock = 0;
    uint64_t nextZ80Irq = 0;
    uint64_t samplesMade = 0;
    uint64_t nextSampleTime = 0;
    uint8_t arcadeTiming = 0;
    uint8_t paletteDmaPending = 0;
    std::vector<ChipWrite> chipQueue;
    uint64_t queueHeadDue = 0;
    uint64_t lastChipApplied = 0;
    uint64_t lastZ80ChipWrite = 0;
    std::vector<ChipWrite> z80Writes;
    std::vector<ChipWrite> driverWrites;
    std::vector<ChipWrite> recentWrites;
    uint16_t z80DataLatch = 0;
    uint8_t driverTickPending = 0;
    uint64_t unmatchedSince = 0;  // sound check: Z80 cycle of the last matched write (or of both lists empty)
    std::unique_ptr<std::map<uint16_t, SoundGapStats>> soundGaps;

    // Builds the board over the set's regions and resets it. soundProgramId is
    // the set profile's identification text of the sound program the native
    // driver knows (null: none, so no driver).
    explicit Machine(const RomSet& set, const char* soundProgramId = nullptr);
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Power-on state; the EEPROM keeps its words.
    void Reset();

    // --- the 68000's bus (memory_map.cpp) ---
    uint8_t Read8(uint32_t address) override;
    uint16_t Read16(uint32_t address) override;
    void Write8(uint32_t address, uint8_t value) override;
    void Write16(uint32_t address, uint16_t value) override;
    uint16_t Fetch16(uint32_t address) override;
    void AcknowledgeInterrupt(uint8_t level) override;
    uint16_t ReadIo(uint32_t address);
    void WriteIo(uint32_t address, uint16_t value, uint16_t mask);

    // --- the Z80's bus (sound_side.cpp) ---
    uint8_t Read(uint16_t address) override;
    void Write(uint16_t address, uint8_t value) override;
    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;
    bool IsBankSwitch(uint16_t address) override;
    uint8_t Bank() override;
    void SetBank(uint8_t bank) override;

    // --- a frame of the board (scheduler.cpp, sound_side.cpp) ---
    void RunFrame();
    // RunFrame in parts, for a caller that runs only some of a frame's lines:
    // the picture's width before the lines, the songs and the count after.
    void BeginFrame();
    void RunLine();
    void EndFrame();
    void RunSound(int32_t cycles);
    void QueueChipWrite(uint8_t reg, uint16_t data, uint32_t cycles);

    // --- the sound check ---
    void CompareSoundWrites();
    // Prints the report for the first difference, at index i of this call's
    // lists, and ends the program with exit code 3.
    [[noreturn]] void ReportSoundDifference(size_t i);

    // --- save states (machine_state.cpp) ---
    void SerializeState(StateStream& stream);

private:
    // Writes at the front of chipQueue that RunSound has applied but not yet
    // removed; 0 whenever RunSound is not running.
    size_t chipQueueHead = 0;
    // The Z80's block table and the translation it was found for.
    const TranslationTables* z80TableOf = nullptr;
    const Z80BlockTable* z80Table = nullptr;

    void WriteZ80Control(uint16_t value, uint16_t mask);
    void PublishZ80Pages();
    const Z80BlockTable& Z80Table();
    void WriteVideoRegister(uint32_t address, uint16_t value, uint16_t mask);
    uint16_t ReadVideoRegisterB(uint32_t address);
    uint16_t ReadInputs(uint32_t address);
};

// Reports an access where nothing answers ("read" or "write"), at most 200
// times a run and only when QUILLMAR_UNMAPPED is set.
void ReportUnmapped(const char* kind, uint32_t address, uint32_t pc);
// The reports still allowed this run; tests may set it.
int32_t& UnmappedReportsLeft();

// One line of the sound check's report (with the Z80's PCs when withPc).
void PrintChipWrites(uint64_t index, const char* label, const std::vector<ChipWrite>& list, bool withPc);
// The QUILLMAR_SOUND_GAPS statistics; nothing when the board gathered none.
void PrintSoundGaps(const Machine& machine);

}  // namespace quillmar
