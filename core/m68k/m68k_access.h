#pragma once
// Sized memory accesses of the interpreter and of exception processing, with
// the wait charge made first on each access's own address. Work RAM and the
// program images are reached in place where ReachMemoryInPlace allows it;
// everything else goes to the bus. Forced inline so that a handler of one size
// keeps only that size's path.
#include "core/m68k/big_endian.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

// Addresses are 24-bit and even for words and longs.
QUILLMAR_M68K_INLINE uint16_t M68KContext::ProgramWord(uint32_t a) {
    if (a < programInPlaceBelow) return big_endian::Load16(opcodes + a);
    return bus->Fetch16(a);
}

QUILLMAR_M68K_INLINE uint8_t M68KContext::DataByte(uint32_t a) {
    if (a >= ramInPlaceFrom) return workRam[a & 0xFFFF];
    if (a < programInPlaceBelow) return programRom[a];
    return bus->Read8(a);
}

QUILLMAR_M68K_INLINE uint16_t M68KContext::DataWord(uint32_t a) {
    if (a >= ramInPlaceFrom) return big_endian::Load16(workRam + (a & 0xFFFF));
    if (a < programInPlaceBelow) return big_endian::Load16(programRom + a);
    return bus->Read16(a);
}

// A long whose two words lie in work RAM is one load; else word by word.
QUILLMAR_M68K_INLINE uint32_t M68KContext::DataLong(uint32_t a) {
    if (a - ramInPlaceFrom <= 0xFFFCu) return big_endian::Load32(workRam + (a & 0xFFFF));
    const uint32_t high = DataWord(a);
    return (high << 16) | DataWord((a + 2) & 0xFFFFFE);
}

QUILLMAR_M68K_INLINE void M68KContext::StoreByte(uint32_t a, uint8_t value) {
    if (a >= ramInPlaceFrom) {
        workRam[a & 0xFFFF] = value;
    } else {
        bus->Write8(a, value);
    }
}

QUILLMAR_M68K_INLINE void M68KContext::StoreWord(uint32_t a, uint16_t value) {
    if (a >= ramInPlaceFrom) {
        big_endian::Store16(workRam + (a & 0xFFFF), value);
    } else {
        bus->Write16(a, value);
    }
}

QUILLMAR_M68K_INLINE void M68KContext::StoreLong(uint32_t a, uint32_t value) {
    if (a - ramInPlaceFrom <= 0xFFFCu) {
        big_endian::Store32(workRam + (a & 0xFFFF), value);
        return;
    }
    StoreWord(a, uint16_t(value >> 16));
    StoreWord((a + 2) & 0xFFFFFE, uint16_t(value));
}

QUILLMAR_M68K_INLINE uint8_t* M68KContext::WorkRamRun(uint32_t address, uint32_t bytes, bool write) {
    const uint32_t first = address & 0xFFFFFE;
    if (waitStates != 0 || (write && watchLow <= watchHigh) || first < ramInPlaceFrom || first + bytes > 0x1000000)
        return nullptr;
    return workRam + (first & 0xFFFF);
}

QUILLMAR_M68K_INLINE uint16_t M68KContext::NextWord() {
    ChargeWait(pc);
    ++wordsFetched;
    const uint16_t word = ProgramWord(pc & 0xFFFFFE);
    pc = (pc + 2) & kPcMask;
    return word;
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::NextLong() {
    uint32_t high = NextWord();
    return (high << 16) | NextWord();
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::ReadSized(uint32_t address, SizeIndex size) {
    ChargeWait(address);
    if (size == SizeByte) return DataByte(address & 0xFFFFFF);
    if (size == SizeWord) return DataWord(address & 0xFFFFFE);
    ChargeWait(address + 2);
    return DataLong(address & 0xFFFFFE);
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::FetchSized(uint32_t address, SizeIndex size) {
    ChargeWait(address);
    if (size == SizeByte) {
        uint16_t word = ProgramWord(address & 0xFFFFFE);
        return (address & 1) ? (word & 0xFF) : (word >> 8);
    }
    if (size == SizeWord) return ProgramWord(address & 0xFFFFFE);
    ChargeWait(address + 2);
    uint32_t high = ProgramWord(address & 0xFFFFFE);
    return (high << 16) | ProgramWord((address + 2) & 0xFFFFFE);
}

// The --watch report, out of line: it is rare.
void ReportWatchedWrite(M68KContext& cpu, uint32_t address, SizeIndex size, uint32_t value);

// Lines the 68000's diagnostics may still print in this run, so a program looping
// on a bad opcode or a watched write does not flood the console. One per process;
// a test that counts lines starts from a fresh set.
struct ReportBudgets {
    int notRun = 8;
    int watch = 2000;
};
ReportBudgets& M68KReportBudgets();

QUILLMAR_M68K_INLINE void M68KContext::WriteWatched(uint32_t address, SizeIndex size, uint32_t value) {
    ChargeWait(address);
    if (size == SizeLong) ChargeWait(address + 2);
    if (watchLow <= watchHigh) ReportWatchedWrite(*this, address, size, value);
    if (size == SizeByte) {
        StoreByte(address & 0xFFFFFF, uint8_t(value));
    } else if (size == SizeWord) {
        StoreWord(address & 0xFFFFFE, uint16_t(value));
    } else {
        StoreLong(address & 0xFFFFFE, value);
    }
}

inline uint16_t M68KContext::PopWord() {
    ChargeWait(a[7]);
    const uint16_t word = DataWord(a[7] & 0xFFFFFE);
    a[7] += 2;
    return word;
}

inline uint32_t M68KContext::PopLong() {
    ChargeWait(a[7]);
    ChargeWait(a[7] + 2);
    const uint32_t value = DataLong(a[7] & 0xFFFFFE);
    a[7] += 4;
    return value;
}

}  // namespace quillmar
