#pragma once
// Sized bus accesses of the interpreter and of exception processing: every one
// goes to the bus, with its wait charge made first on its own address. Forced
// inline so that a handler of one size keeps only that size's path.
#include "core/m68k/m68k_context.h"

namespace quillmar {

QUILLMAR_M68K_INLINE uint16_t M68KContext::NextWord() {
    ChargeWait(pc);
    ++wordsFetched;
    uint16_t word = bus->Fetch16(pc & 0xFFFFFE);
    pc = (pc + 2) & kPcMask;
    return word;
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::NextLong() {
    uint32_t high = NextWord();
    return (high << 16) | NextWord();
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::ReadSized(uint32_t address, SizeIndex size) {
    ChargeWait(address);
    if (size == SizeByte) return bus->Read8(address & 0xFFFFFF);
    if (size == SizeWord) return bus->Read16(address & 0xFFFFFE);
    ChargeWait(address + 2);
    uint32_t high = bus->Read16(address & 0xFFFFFE);
    return (high << 16) | bus->Read16((address + 2) & 0xFFFFFE);
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::FetchSized(uint32_t address, SizeIndex size) {
    ChargeWait(address);
    if (size == SizeByte) {
        uint16_t word = bus->Fetch16(address & 0xFFFFFE);
        return (address & 1) ? (word & 0xFF) : (word >> 8);
    }
    if (size == SizeWord) return bus->Fetch16(address & 0xFFFFFE);
    ChargeWait(address + 2);
    uint32_t high = bus->Fetch16(address & 0xFFFFFE);
    return (high << 16) | bus->Fetch16((address + 2) & 0xFFFFFE);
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
        bus->Write8(address & 0xFFFFFF, uint8_t(value));
    } else if (size == SizeWord) {
        bus->Write16(address & 0xFFFFFE, uint16_t(value));
    } else {
        bus->Write16(address & 0xFFFFFE, uint16_t(value >> 16));
        bus->Write16((address + 2) & 0xFFFFFE, uint16_t(value));
    }
}

inline uint16_t M68KContext::PopWord() {
    ChargeWait(a[7]);
    uint16_t word = bus->Read16(a[7] & 0xFFFFFE);
    a[7] += 2;
    return word;
}

inline uint32_t M68KContext::PopLong() {
    ChargeWait(a[7]);
    ChargeWait(a[7] + 2);
    uint32_t high = bus->Read16(a[7] & 0xFFFFFE);
    uint32_t low = bus->Read16((a[7] + 2) & 0xFFFFFE);
    a[7] += 4;
    return (high << 16) | low;
}

}  // namespace quillmar
