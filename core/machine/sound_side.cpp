// The sound half of the board: the Z80's memory map, the sound clock that runs
// the Z80 (or the native driver) and makes the output samples, and the queue
// that brings the driver's chip writes to the QSound model on sample times.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/machine/board_timing.h"
#include "core/machine/machine.h"
#include "sound/driver/shared_ram.h"
#include "sound/z80/z80_block_table.h"

namespace quillmar {

using namespace known_sound;

namespace {

// The stereo switch as the Z80 reads it.
constexpr uint16_t kStereoSwitchAt = shared_ram::kZ80SharedBase + shared_ram::kStereoSwitch;
constexpr uint16_t kQSoundStatus = 0xD007;
constexpr uint16_t kBankSelect = 0xD003;
constexpr int kTracedCommandBytes = 13;
constexpr size_t kRecentWritesKept = 24;
// A side whose writes go unmatched this long has fallen silent: eight ticks,
// far longer than either side takes over one step.
constexpr uint64_t kSilentSideLimit = 8 * kZ80IrqPeriod;

}  // namespace

// The Z80 pages that read or write as plain arrays: the fixed ROM, shared RAM
// and Z80 RAM. Left to Read and Write: the banked window (the bank moves), the
// chip and bank registers, the page of 0xCFFE (its read may be forced to 0), and
// the pages that hold the command slot's last byte and the driver's lockstep
// addresses (written with side effects). The fixed ROM is also published whole,
// for instruction fetches.
void Machine::PublishZ80Pages() {
    const std::vector<uint8_t>& rom = romSet->z80;
    code = rom.data();
    codeEnd = uint32_t(std::min<size_t>(rom.size(), 0x8000));
    for (uint32_t page = 0; page < 0x80; ++page) {
        readPages[page] = (page + 1) * 0x100 <= rom.size() ? rom.data() + page * 0x100 : nullptr;
    }
    for (uint32_t page = 0xC0; page < 0xCF; ++page) readPages[page] = sharedRam + (page - 0xC0) * 0x100;
    for (uint32_t page = 0xC1; page < 0xD0; ++page) writePages[page] = sharedRam + (page - 0xC0) * 0x100;
    for (uint32_t page = 0xF0; page < 0x100; ++page) readPages[page] = z80Ram + (page - 0xF0) * 0x100;
    for (uint32_t page = 0xF1; page < 0x100; ++page) writePages[page] = z80Ram + (page - 0xF0) * 0x100;
}

uint8_t Machine::Read(uint16_t address) {
    const std::vector<uint8_t>& rom = romSet->z80;
    if (address < 0x8000) return address < rom.size() ? rom[address] : 0xFF;
    if (address < 0xC000) {
        const size_t offset = size_t(address) + size_t(z80Bank) * 0x4000;
        return offset < rom.size() ? rom[offset] : 0xFF;
    }
    if (address < 0xD000) {
        if (address == kStereoSwitchAt && zeroStereoRead) return 0;
        return sharedRam[address - 0xC000];
    }
    if (address == kQSoundStatus) return qsound.status;
    if (address < 0xF000) return 0xFF;
    return z80Ram[address - 0xF000];
}

void Machine::Write(uint16_t address, uint8_t value) {
    const bool check = soundMode == SoundMode::Check && driver != nullptr;
    if (address < 0xC000) return;
    if (address < 0xD000) {
        // The Z80 program acknowledging the command slot: the follower takes it too.
        if (check && address == kCommandSlotEnd && value == shared_ram::kSlotFree) driver->TakeSlotCommand();
        sharedRam[address - 0xC000] = value;
        return;
    }
    if (address <= 0xD002) {
        qsound.Write(address - 0xD000u, value);
        if (soundMode != SoundMode::Check) return;
        if (address == 0xD000) {
            z80DataLatch = uint16_t((z80DataLatch & 0x00FF) | (value << 8));
        } else if (address == 0xD001) {
            z80DataLatch = uint16_t((z80DataLatch & 0xFF00) | value);
        } else {
            z80Writes.push_back({value, z80DataLatch, z80.pc, uint32_t(z80.cycles - lastZ80ChipWrite)});
            lastZ80ChipWrite = z80.cycles;
        }
        return;
    }
    if (address == kBankSelect) {
        z80Bank = value & 0x0F;
        return;
    }
    if (address < 0xF000) return;

    const uint16_t offset = address - 0xF000;
    if (check) {
        // Lockstep: the follower runs each step when the Z80 program runs it.
        const uint8_t held = z80Ram[offset];
        int step = 0;
        if ((address == kMusicStep || address == kAdpcmStep) && value == uint8_t(held - 1)) {
            step = address == kMusicStep ? 2 : 3;
        } else if (address == kCommandReadIndex) {
            step = 1;
        }
        if (step != 0) {
            lastZ80ChipWrite = z80.cycles;
            driver->Step(step);
        }
        if (address == kStereoFlag) driver->state.stereo = value;
    }
    if (address == kCommandReadIndex && SoundCommandTraceOn()) {
        const uint32_t index = z80Ram[offset];
        std::fputs("z80   command", stderr);
        for (int i = 0; i < kTracedCommandBytes; ++i) {
            std::fprintf(stderr, " %02X", z80Ram[kCommandRing - 0xF000 + index + i]);
        }
        std::fprintf(stderr, " (frame %llu)\n", static_cast<unsigned long long>(frameCount));
    }
    z80Ram[offset] = value;
}

uint8_t Machine::In(uint16_t) { return 0xFF; }

void Machine::Out(uint16_t, uint8_t) {}

bool Machine::IsBankSwitch(uint16_t address) { return address == kBankSelect; }

uint8_t Machine::Bank() { return z80Bank; }

// The latch holds four bits: a wider bank is refused here, as a state load refuses it.
void Machine::SetBank(uint8_t bank) {
    if (bank <= 0x0F) z80Bank = bank;
}

// The table is found again only when another translation became active.
const Z80BlockTable& Machine::Z80Table() {
    const TranslationTables& active = ActiveTranslation();
    if (&active != z80TableOf) {
        z80Table = &Z80BlockTable::For(active);
        z80TableOf = &active;
    }
    return *z80Table;
}

void Machine::RunSound(int32_t cycles) {
    soundClock += uint64_t(cycles);
    if (code != romSet->z80.data()) PublishZ80Pages();
    const Z80BlockTable* table = nullptr;  // found at the line's first step that runs the Z80
    while (z80.cycles < soundClock) {
        // Each step ends at the next event: the line's end, the interrupt, a sample.
        const uint64_t until = std::min({soundClock, nextZ80Irq, nextSampleTime});
        if (z80Running && soundMode != SoundMode::Driver) {
            if (!table) table = &Z80Table();
            RunZ80(z80, until, z80Mode, *table);
        } else if (driverTickPending) {
            driverTickPending = 0;
            if (soundMode == SoundMode::Driver && driver) driver->Tick();
        }
        z80.cycles = std::max(z80.cycles, until);

        while (nextZ80Irq <= z80.cycles) {
            nextZ80Irq += kZ80IrqPeriod;
            if (!z80Running) continue;
            if (soundMode == SoundMode::Driver) {
                driverTickPending = 1;
            } else {
                z80.irqLine = 1;
                if (soundMode == SoundMode::Check && driver) driver->Tick();
            }
        }

        while (nextSampleTime <= z80.cycles) {
            const uint64_t now = nextSampleTime;
            // At most one queued driver write per sample, once it is due.
            if (chipQueueHead < chipQueue.size() && queueHeadDue <= now) {
                const ChipWrite& write = chipQueue[chipQueueHead++];
                qsound.Write(0, uint8_t(write.data >> 8));
                qsound.Write(1, uint8_t(write.data));
                qsound.Write(2, write.reg);
                lastChipApplied = now;
                if (chipQueueHead < chipQueue.size()) queueHeadDue = now + chipQueue[chipQueueHead].delay;
            }
            int16_t out[2];
            qsound.RenderSample(out);
            samples.push_back(out[0]);
            samples.push_back(out[1]);
            nextSampleTime = SampleTimeAfter(++samplesMade);
        }
    }
    // The applied writes leave the queue once a call, not one by one.
    chipQueue.erase(chipQueue.begin(), chipQueue.begin() + ptrdiff_t(chipQueueHead));
    chipQueueHead = 0;
    if (soundMode == SoundMode::Check) CompareSoundWrites();
}

void Machine::QueueChipWrite(uint8_t reg, uint16_t data, uint32_t cycles) {
    if (soundMode == SoundMode::Check) {
        driverWrites.push_back({reg, data, 0, cycles});
        return;
    }
    // Into an idle queue a write is due its delay after now, or after the last
    // write applied if that lies later.
    if (chipQueueHead == chipQueue.size()) queueHeadDue = std::max(lastChipApplied, z80.cycles) + cycles;
    chipQueue.push_back({reg, data, 0, cycles});
}

// The sound check: both sides' writes, compared entry by entry as far as both go.
void Machine::CompareSoundWrites() {
    const size_t n = std::min(z80Writes.size(), driverWrites.size());
    for (size_t i = 0; i < n; ++i) {
        const ChipWrite& z = z80Writes[i];
        const ChipWrite& d = driverWrites[i];
        if (z.reg == d.reg && z.data == d.data) {
            if (soundGaps) {
                SoundGapStats& gap = (*soundGaps)[z.pc];
                ++gap.count;
                gap.z80Cycles += z.delay;
                gap.driverCycles += d.delay;
            }
            continue;
        }
        ReportSoundDifference(i);
    }
    recentWrites.insert(recentWrites.end(), z80Writes.begin(), z80Writes.begin() + n);
    if (recentWrites.size() > kRecentWritesKept) {
        recentWrites.erase(recentWrites.begin(), recentWrites.end() - kRecentWritesKept);
    }
    writesCompared += n;
    z80Writes.erase(z80Writes.begin(), z80Writes.begin() + n);
    driverWrites.erase(driverWrites.begin(), driverWrites.begin() + n);

    // One side writing on while the other stays silent is a difference too,
    // not a tail that waits for ever.
    if (n != 0 || (z80Writes.empty() && driverWrites.empty()) || z80.cycles < unmatchedSince) {
        unmatchedSince = z80.cycles;
    } else if (z80.cycles - unmatchedSince > kSilentSideLimit) {
        ReportSoundDifference(0);
    }
}

void Machine::ReportSoundDifference(size_t i) {
    recentWrites.insert(recentWrites.end(), z80Writes.begin(), z80Writes.begin() + ptrdiff_t(i));
    std::fprintf(stderr, "sound driver differs from the Z80 at chip write %llu (frame %llu)\n",
                 static_cast<unsigned long long>(writesCompared + i), static_cast<unsigned long long>(frameCount));
    std::fputs("  before:", stderr);
    for (const ChipWrite& w : recentWrites) std::fprintf(stderr, " %02X=%04X@%04X", w.reg, w.data, w.pc);
    std::fputc('\n', stderr);
    PrintChipWrites(i, "Z80:", z80Writes, true);
    PrintChipWrites(i, "driver:", driverWrites, false);
    // The channel of the Z80's differing write, or of the driver's where the Z80 has none.
    const ChipWrite& w = i < z80Writes.size() ? z80Writes[i] : driverWrites[i];
    const uint32_t channel = w.reg < 0x80 ? w.reg >> 3 : w.reg & 0x0F;
    if (driver) driver->PrintChannel(channel);
    auto printBytes = [this](uint32_t start, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            std::fprintf(stderr, "%s%02X", k % 8 == 0 ? "  " : " ", z80Ram[(start - 0xF000 + k) & 0xFFF]);
        }
        std::fputc('\n', stderr);
    };
    for (uint32_t j = 0; j < 2; ++j) {
        std::fprintf(stderr, "  Z80 %s %u:", j == 0 ? "effect" : "music", channel);
        printBytes(kChannelRecords + (16 * j + channel) * kChannelRecordSize, kChannelRecordSize);
    }
    for (uint32_t j = 0; j < kAdpcmVoices; ++j) {
        std::fprintf(stderr, "  Z80 ADPCM %u:", j);
        printBytes(kAdpcmRecords + kAdpcmRecordSize * j, kAdpcmRecordSize);
    }
    std::fprintf(stderr, "  Z80 stereo %02X\n", z80Ram[kStereoFlag - 0xF000]);
    std::fflush(stderr);
    std::exit(3);
}

void PrintChipWrites(uint64_t index, const char* label, const std::vector<ChipWrite>& list, bool withPc) {
    std::fprintf(stderr, "  %-7s", label);
    for (uint64_t k = index > 6 ? index - 6 : 0; k < list.size() && k < index + 10; ++k) {
        std::fprintf(stderr, "%s%02X=%04X", k == index ? " >" : " ", list[k].reg, list[k].data);
        if (withPc) std::fprintf(stderr, "@%04X", list[k].pc);
    }
    std::fputc('\n', stderr);
}

void PrintSoundGaps(const Machine& machine) {
    if (!machine.soundGaps) return;
    uint64_t z80Sum = 0;
    uint64_t driverSum = 0;
    for (const auto& [pc, gap] : *machine.soundGaps) {
        const uint64_t count = gap.count != 0 ? gap.count : 1;
        std::fprintf(stderr, "  write at %04X: %8llu times, Z80 %6llu cycles on average, driver %6llu\n", pc,
                     static_cast<unsigned long long>(gap.count), static_cast<unsigned long long>(gap.z80Cycles / count),
                     static_cast<unsigned long long>(gap.driverCycles / count));
        z80Sum += gap.z80Cycles;
        driverSum += gap.driverCycles;
    }
    std::fprintf(stderr, "  in all: Z80 %llu cycles, driver %llu (%.1f%%)\n", static_cast<unsigned long long>(z80Sum),
                 static_cast<unsigned long long>(driverSum),
                 100.0 * double(driverSum) / double(z80Sum != 0 ? z80Sum : 1));
}

}  // namespace quillmar
