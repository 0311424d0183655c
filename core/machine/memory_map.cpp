// The board as the 68000 sees it: work RAM, program ROM and video RAM take the
// fast paths; everything else is decoded by ReadIo and WriteIo.
#include <cstdio>

#include "core/base/env.h"
#include "core/machine/machine.h"

namespace quillmar {

namespace {

constexpr uint32_t kProgramEnd = 0x400000;
constexpr uint32_t kVideoRamStart = 0x900000;
constexpr uint32_t kVideoRamEnd = kVideoRamStart + kVideoRamSize;
constexpr uint32_t kWorkRamStart = 0xFF0000;
// The window spans 0x2000 addresses for 4096 bytes because one shared byte sits in each 16-bit
// word.
constexpr uint32_t kSharedStart = 0x618000, kSharedEnd = 0x61A000;
constexpr uint32_t kExtraStart = 0x660000, kExtraEnd = 0x664000;
constexpr uint32_t kObjectWriteStart = 0x700000, kObjectWriteEnd = 0x702000;
constexpr uint32_t kObjectGapEnd = 0x708000;
constexpr uint32_t kObjectOtherEnd = 0x710000;
constexpr uint32_t kOutputStart = 0x400000, kOutputEnd = 0x40000C;
constexpr uint32_t kSoundCommandLastByte = 15;

constexpr uint16_t kUnmappedWord = 0xFFFF;

inline uint16_t BigEndianWord(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Stores the written lanes of a big-endian word.
inline void StoreLanes(uint8_t* p, uint16_t value, uint16_t mask) {
    if (mask & 0xFF00) p[0] = uint8_t(value >> 8);
    if (mask & 0x00FF) p[1] = uint8_t(value);
}

// Bits outside the mask survive: 0x1234 merged with 0x00AB under mask 0x00FF becomes 0x12AB.
inline void Merge(uint16_t& reg, uint16_t value, uint16_t mask) { reg = uint16_t((reg & ~mask) | (value & mask)); }

// The video registers answer at 0x8001xx and again at 0x8041xx.
inline bool IsRegisterA(uint32_t a) {
    // Clearing bit 14 folds the second copy onto the first, so 0x80410A is tested as 0x80010A. The
    // 0xFFB000 mask ignores the same bit while checking the rest of the page.
    const uint32_t m = a & ~0x4000u;
    return (a & 0xFFB000) == 0x800000 && m >= 0x800100 && m < 0x800140;
}
inline bool IsRegisterB(uint32_t a) {
    const uint32_t m = a & ~0x4000u;
    return (a & 0xFFB000) == 0x800000 && m >= 0x800140 && m < 0x800180;
}

}  // namespace

int32_t& UnmappedReportsLeft() {
    // The environment is consulted once, on the first call; without the variable the budget starts
    // at 0 and ReportUnmapped stays silent.
    static int32_t left = EnvValue("QUILLMAR_UNMAPPED") ? 200 : 0;
    return left;
}

void ReportUnmapped(const char* kind, uint32_t address, uint32_t pc) {
    int32_t& left = UnmappedReportsLeft();
    if (left <= 0) return;
    left -= 1;
    std::fprintf(stderr, "%s of %06X (pc %06X): nothing there\n", kind, unsigned(address & 0xFFFFFF),
                 unsigned(pc & 0xFFFFFF));
}

// Bytes outside the fast paths are cut from a whole word read through ReadIo: an even address
// takes the high half, an odd one the low half. Program space past the end of the ROM gives 0xFF.
uint8_t Machine::Read8(uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamStart) return workRam[a & 0xFFFF];
    if (a < kProgramEnd) return a < romSet->program.size() ? romSet->program[a] : 0xFF;
    if (a >= kVideoRamStart && a < kVideoRamEnd) return videoRam[a - kVideoRamStart];
    const uint16_t word = ReadIo(a & ~1u);
    return (a & 1) ? uint8_t(word) : uint8_t(word >> 8);
}

uint16_t Machine::Read16(uint32_t address) {
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamStart) return BigEndianWord(&workRam[a & 0xFFFE]);
    if (a < kProgramEnd) {
        const std::vector<uint8_t>& rom = romSet->program;
        if (a + 1 < rom.size()) return BigEndianWord(&rom[a]);
        // Covers a ROM that ends on an odd byte: the byte present becomes the high half and the
        // missing one reads 0xFF. Entirely past the end, the result is 0xFFFF.
        return uint16_t((a < rom.size() ? rom[a] << 8 : 0xFF00) | 0xFF);
    }
    if (a >= kVideoRamStart && a < kVideoRamEnd) return BigEndianWord(&videoRam[a - kVideoRamStart]);
    return ReadIo(a);
}

// Instruction fetches use the opcodes image while data reads use program, so the two may differ at
// the same address. Beyond the image the fetch falls back to Read16, which lets code run from RAM.
uint16_t Machine::Fetch16(uint32_t address) {
    const uint32_t a = address & 0xFFFFFE;
    const std::vector<uint8_t>& image = romSet->opcodes;
    if (a < image.size()) {
        if (a + 1 < image.size()) return BigEndianWord(&image[a]);
        return uint16_t(image[a] << 8 | 0xFF);
    }
    return Read16(a);
}

void Machine::Write8(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamStart) {
        workRam[a & 0xFFFF] = value;
        return;
    }
    if (a >= kVideoRamStart && a < kVideoRamEnd) {
        videoRam[a - kVideoRamStart] = value;
        return;
    }
    // A byte reaches the I/O space on its own lane of the word.
    if (a & 1)
        WriteIo(a & ~1u, value, 0x00FF);
    else
        WriteIo(a, uint16_t(value << 8), 0xFF00);
}

void Machine::Write16(uint32_t address, uint16_t value) {
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamStart) {
        StoreLanes(&workRam[a & 0xFFFE], value, 0xFFFF);
        return;
    }
    if (a >= kVideoRamStart && a < kVideoRamEnd) {
        StoreLanes(&videoRam[a - kVideoRamStart], value, 0xFFFF);
        return;
    }
    WriteIo(a, value, 0xFFFF);
}

void Machine::AcknowledgeInterrupt(uint8_t) {
    // Taking either interrupt acknowledges both.
    vblankPending = 0;
    rasterPending = 0;
    m68k.pendingLevel = 0;
}

uint16_t Machine::ReadIo(uint32_t address) {
    const uint32_t a = address & 0xFFFFFE;
    // This range, video RAM and work RAM are passed back to Read16, which answers them itself, so
    // a direct call to ReadIo gets the same result without endless recursion.
    if (a < kProgramEnd) return Read16(a);
    if (a >= kOutputStart && a < kOutputEnd) return outputRegs[(a - kOutputStart) / 2];
    if (a >= kSharedStart && a < kSharedEnd) return uint16_t(0xFF00 | sharedRam[(a - kSharedStart) / 2]);
    if (a >= kExtraStart && a < kExtraEnd) return BigEndianWord(&extraRam[a - kExtraStart]);
    if (a >= kObjectGapEnd && a < kObjectOtherEnd)
        return BigEndianWord(&objectRam[(objectBank ^ 1u) * 0x2000 + (a & 0x1FFE)]);
    if (IsRegisterB(a)) return ReadVideoRegisterB(a);
    switch (a) {
        case 0x804000:
        case 0x804010:
        case 0x804020:
        case 0x804030: return ReadInputs(a);
        case 0x8040B0:
        case 0x8040B2: return kUnmappedWord;  // read by the program, answered by nothing, silently
        default: break;
    }
    if (a >= kVideoRamStart && a < kVideoRamEnd) return Read16(a);
    if (a >= kWorkRamStart) return Read16(a);
    // Everything else, including the write-only A registers and object RAM at 0x700000.
    ReportUnmapped("read", a, m68k.pc);
    return kUnmappedWord;
}

uint16_t Machine::ReadInputs(uint32_t a) {
    const uint32_t p1 = player1, p2 = player2;
    switch (a) {
        case 0x804000:  // directions and punches, pressed = 0
            // Pressed bits read 0 and the unused bit 7 of each half reads 1, so an idle pair gives
            // 0xFFFF and player1 = 0x10 gives 0xFFEF.
            return uint16_t((~p1 & 0x7F) | 0x80 | (~p2 & 0x7F) << 8 | 0x8000);
        case 0x804010:  // kicks; player 2's hard kick sits in 0x804020
            // Bits 7 to 9 of player1 land in bits 0 to 2, and bits 7 and 8 of player2 in bits 4
            // and 5. The constant holds the remaining bits at 1.
            return uint16_t(0xFFC8 | (~(p1 >> 7) & 7) | (~(p2 >> 7) & 3) << 4);
        case 0x804020:
            // Bit 0 is the EEPROM's output line, which is how the program reads back what it
            // clocked through WriteZ80Control. The switches and player bits are active low, so
            // they are inverted here.
            return uint16_t((eeprom.dataOut & 1) | (testSwitch ? 0 : 0x2) | (serviceCoin ? 0 : 0x4) | 0xF8 |
                            (~(p1 >> 10) & 1) << 8 | (~(p2 >> 10) & 1) << 9 | 0xC00 | (~(p1 >> 11) & 1) << 12 |
                            (~(p2 >> 11) & 1) << 13 | (~(p2 >> 9) & 1) << 14 | 0x8000);
        default: return 0xE021;
    }
}

uint16_t Machine::ReadVideoRegisterB(uint32_t address) {
    const uint32_t a = address & ~0x4000u;
    switch (a) {
        // B registers 0 and 1 are the operands of a multiplier, with the low half of the product
        // here and the high half at the next word. Widening first matters: 0xFFFF times 0xFFFF is
        // 0xFFFE0001, which does not fit a signed 32-bit int.
        case 0x800144: return uint16_t(uint32_t(regsB[0]) * regsB[1]);
        case 0x800146: return uint16_t((uint32_t(regsB[0]) * regsB[1]) >> 16);
        case 0x80014E: {
            // Where the beam is: the line's latched position less the time spent in it.
            const int32_t intoLine = int32_t(m68k.cycles - (lineEnd - 1024ull * uint32_t(cpuSpeed)));
            // The position drops by one every four 68000 cycles. With a latch of 64 and 100 cycles
            // into the line it is 39, returned as 78 plus the stored bit 0; the mask wraps a
            // negative position within eight bits.
            const int64_t position = int64_t(rasterLatch) - intoLine / 4;
            return uint16_t(((uint64_t(position) * 2) & 0x1FE) | (regsB[7] & 1));
        }
        case 0x800150: return uint16_t(rasterCounter[0] & 0x1FF);
        case 0x800152: return uint16_t(rasterCounter[1] & 0x1FF);
        default: return kUnmappedWord;  // unreadable B registers answer silently
    }
}

// The mask names the byte lanes being written, 0xFF00 for the even byte and 0x00FF for the odd
// one. Handlers must respect it, because Write8 passes zero in the other lane and that zero must
// not be stored.
void Machine::WriteIo(uint32_t address, uint16_t value, uint16_t mask) {
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kOutputStart && a < kOutputEnd) {
        Merge(outputRegs[(a - kOutputStart) / 2], value, mask);
        return;
    }
    if (a >= kSharedStart && a < kSharedEnd) {
        if (!(mask & 0x00FF)) return;  // only the odd bytes are wired
        // Two addresses make one shared byte, so a write to 0x61801F lands at offset 15, the byte
        // that completes a sound command.
        const uint32_t offset = (a - kSharedStart) / 2;
        sharedRam[offset] = uint8_t(value);
        // The game completed a sound command: its last byte is no longer "free".
        if (offset == kSoundCommandLastByte && uint8_t(value) != 0xFF) music.OnSoundCommand(sharedRam, frameCount);
        return;
    }
    if (a >= kExtraStart && a < kExtraEnd) {
        StoreLanes(&extraRam[a - kExtraStart], value, mask);
        return;
    }
    if (a >= kObjectWriteStart && a < kObjectWriteEnd) {
        // This window writes the bank that objectBank selects, while the one at 0x708000 reaches
        // the opposite bank and repeats every 0x2000 bytes.
        StoreLanes(&objectRam[objectBank * 0x2000u + (a & 0x1FFE)], value, mask);
        return;
    }
    if (a >= kObjectGapEnd && a < kObjectOtherEnd) {
        StoreLanes(&objectRam[(objectBank ^ 1u) * 0x2000 + (a & 0x1FFE)], value, mask);
        return;
    }
    if (IsRegisterA(a) || IsRegisterB(a)) {
        WriteVideoRegister(a, value, mask);
        return;
    }
    switch (a) {
        case 0x664000:
        case 0x8040A0: return;  // written by the program, wired to nothing we model
        case 0x804040: WriteZ80Control(value, mask); return;
        case 0x8040E0:
            // Keeping one bit holds the bank to 0 or 1, as the object RAM offsets computed from it
            // require.
            if (mask & 0x00FF) objectBank = value & 1;
            return;
        default: break;
    }
    if (a >= kVideoRamStart && a < kVideoRamEnd) {
        StoreLanes(&videoRam[a - kVideoRamStart], value, mask);
        return;
    }
    if (a >= kWorkRamStart) {
        StoreLanes(&workRam[a & 0xFFFE], value, mask);
        return;
    }
    ReportUnmapped("write", a, m68k.pc);
}

void Machine::WriteVideoRegister(uint32_t a, uint16_t value, uint16_t mask) {
    // Gives the register number within its block of 32, the same for both copies: 0x80010A and
    // 0x80410A are both A register 5.
    const uint32_t index = (a / 2) & 31;
    if (IsRegisterA(a)) {
        Merge(regsA[index], value, mask);
        if (index == 5) {
            // The palette upload; its bus time is charged at the next line.
            renderer.UploadPalette();
            paletteDmaPending = arcadeTiming;
        }
        return;
    }
    Merge(regsB[index], value, mask);
    // The side effects use the merged register rather than the value written, so a byte write acts
    // on the full 16 bits.
    const uint16_t now = regsB[index];
    switch (index) {
        case 7: rasterPosition = (now >> 1) & 0xFF; break;
        case 8:
        case 9: {
            const int i = int(index - 8);
            rasterReload[i] = now & 0x1FF;
            // Bit 15 also loads the running counter: 0x8064 sets reload and counter to 100, while
            // 0x0064 changes the reload and lets the current count go on.
            if (now & 0x8000) rasterCounter[i] = now & 0x1FF;
            break;
        }
        default: break;
    }
}

void Machine::WriteZ80Control(uint16_t value, uint16_t mask) {
    // The high byte drives the EEPROM's chip select, clock and data lines and the low byte the
    // Z80, so a byte write to one half leaves the other device undisturbed.
    if (mask & 0xFF00) eeprom.Clock((value >> 14) & 1, (value >> 13) & 1, (value >> 12) & 1);
    if (!(mask & 0x00FF)) return;
    const uint8_t run = (value >> 3) & 1;
    // The reset happens on the change from stopped to running; writing the run bit again while the
    // Z80 runs does not restart the sound program. The driver is reset at the same moment so that
    // both start together in the sound check.
    if (run && !z80Running) {
        z80.Reset();
        if (driver && soundMode != SoundMode::Z80) {
            driver->follower = soundMode == SoundMode::Check ? 1 : 0;
            driver->Reset();
        }
    }
    z80Running = run;
}

}  // namespace quillmar
