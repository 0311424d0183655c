// The board's save state: its own section MACH, with the sections of the
// processors, the sound components, the video, the EEPROM and the music
// tracking at fixed places inside it. Loading never trusts the stream: a field
// out of its range, a memory of another size, a queue longer than the bytes
// left or than running ever makes it, or timers out of step with their clocks
// mark the stream bad instead of being used.
#include <cstring>

#include "core/machine/machine.h"
#include "core/machine/state_timers.h"

namespace quillmar {

namespace {

constexpr uint32_t kMachineTag = SectionTag("MACH");
constexpr uint64_t kQueueRecordBytes = 12;

// A memory of fixed size: u64 length, then the bytes. The memory is never
// resized, so the views that the 68000 context and the renderer hold stay valid.
void TransferMemory(StateStream& stream, std::vector<uint8_t>& memory) {
    uint64_t length = memory.size();
    if (stream.writing) {
        stream.Value(length);
        stream.Transfer(memory.data(), length);
        return;
    }
    stream.Value(length);
    if (!stream.ok || length != memory.size() || !stream.Holds(length)) {
        stream.ok = 0;
        return;
    }
    stream.Transfer(memory.data(), length);
}

void TransferRecord(StateStream& stream, ChipWrite& record) {
    uint8_t bytes[kQueueRecordBytes] = {};
    if (stream.writing) {
        bytes[0] = record.reg;
        bytes[2] = uint8_t(record.data);
        bytes[3] = uint8_t(record.data >> 8);
        bytes[4] = uint8_t(record.pc);
        bytes[5] = uint8_t(record.pc >> 8);
        for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(record.delay >> (8 * i));
        stream.Transfer(bytes, sizeof bytes);
        return;
    }
    stream.Transfer(bytes, sizeof bytes);
    record.reg = bytes[0];
    record.data = uint16_t(bytes[2] | bytes[3] << 8);
    record.pc = uint16_t(bytes[4] | bytes[5] << 8);
    record.delay = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
}

void TransferQueue(StateStream& stream, std::vector<ChipWrite>& queue) {
    uint64_t count = queue.size();
    stream.Value(count);
    if (stream.writing) {
        for (ChipWrite& record : queue) TransferRecord(stream, record);
        return;
    }
    if (!stream.ok || count > kChipQueueLimit || !stream.Holds(count * kQueueRecordBytes)) {
        stream.ok = 0;
        return;
    }
    queue.assign(count, ChipWrite{});
    for (ChipWrite& record : queue) TransferRecord(stream, record);
}

// A raster counter or reload holds nine bits, a raster position eight.
constexpr uint16_t kRasterLineMask = 0x1FF;
constexpr uint16_t kRasterPositionMask = 0xFF;

// A value kept only when the stream is still sound and it lies in low..high.
template <typename T>
void TransferBounded(StateStream& stream, T& field, T low, T high) {
    T value = field;
    stream.Value(value);
    if (stream.writing) return;
    if (value < low || value > high) {
        stream.ok = 0;
        return;
    }
    if (stream.ok) field = value;
}

}  // namespace

void Machine::SerializeState(StateStream& stream) {
    // A failed load must leave the player's settings as they were.
    const Eeprom eepromBefore = eeprom;

    stream.Tag(kMachineTag);
    m68k.Serialize(stream);
    z80.Serialize(stream);
    if (driver) driver->Serialize(stream);
    qsound.Serialize(stream);
    renderer.Serialize(stream);
    eeprom.Serialize(stream);

    TransferMemory(stream, workRam);
    TransferMemory(stream, videoRam);
    TransferMemory(stream, objectRam);
    TransferMemory(stream, extraRam);
    stream.Transfer(sharedRam, sizeof sharedRam);
    stream.Transfer(z80Ram, sizeof z80Ram);
    for (uint16_t& r : regsA) stream.Value(r);
    for (uint16_t& r : regsB) stream.Value(r);
    for (uint16_t& r : outputRegs) stream.Value(r);

    stream.Value(frameCount);
    TransferBounded<int32_t>(stream, scanline, 0, kScanlinesPerFrame - 1);
    stream.Value(lineEnd);
    stream.Flag(vblankPending);
    stream.Flag(rasterPending);
    TransferBounded<uint16_t>(stream, rasterCounter[0], 0, kRasterLineMask);
    TransferBounded<uint16_t>(stream, rasterCounter[1], 0, kRasterLineMask);
    TransferBounded<uint16_t>(stream, rasterLatch, 0, kRasterPositionMask);
    TransferBounded<uint16_t>(stream, rasterReload[0], 0, kRasterLineMask);
    TransferBounded<uint16_t>(stream, rasterReload[1], 0, kRasterLineMask);
    TransferBounded<uint16_t>(stream, rasterPosition, 0, kRasterPositionMask);
    TransferBounded<uint8_t>(stream, objectBank, 0, 1);
    stream.Flag(z80Running);
    TransferBounded<uint8_t>(stream, z80Bank, 0, 15);
    stream.Value(soundClock);
    stream.Value(nextZ80Irq);
    stream.Value(samplesMade);
    stream.Value(nextSampleTime);
    stream.Flag(driverTickPending);
    TransferQueue(stream, chipQueue);
    stream.Value(queueHeadDue);
    stream.Value(lastChipApplied);

    // Older files end earlier: version 1-5 has no music tracking, 1-6 no palette byte.
    const uint32_t sinceFirst = uint32_t(stream.version) - 1u;  // 0 (current) and any other value wrap high
    if (sinceFirst > 4)
        music.Serialize(stream);
    else if (!stream.writing)
        music.ResetScalars();
    if (sinceFirst > 5)
        stream.Flag(paletteDmaPending);
    else if (!stream.writing)
        paletteDmaPending = 0;

    // Timers far from their clocks would have the next frame run without end.
    if (!stream.writing && stream.ok && !TimersInStep(*this)) stream.ok = 0;
    if (!stream.writing && !stream.ok) eeprom = eepromBefore;
}

}  // namespace quillmar
