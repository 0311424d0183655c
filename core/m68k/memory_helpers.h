#pragma once
// Memory access of translated code. Work RAM and the two program images are
// read and written in place; everything else goes to the bus. Each access
// charges its wait on its own address first, exactly as the interpreter's bus
// accesses do, so the two executors spend the same cycles. Nothing here is
// watched (--watch reports the interpreter's writes only).
#include "core/m68k/big_endian.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

inline uint16_t FetchWord(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a < c->programSize) return big_endian::Load16(c->opcodes + a);
    return c->bus->Fetch16(a);
}

inline uint32_t FetchLong(M68KContext* c, uint32_t address) {
    const uint32_t high = FetchWord(c, address);
    return high << 16 | FetchWord(c, address + 2);
}

inline uint8_t ReadByte(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamBase) return c->workRam[a & 0xFFFF];
    if (a < c->programSize) return c->programRom[a];
    return c->bus->Read8(a);
}

inline uint16_t ReadWord(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamBase) return big_endian::Load16(c->workRam + (a & 0xFFFF));
    if (a < c->programSize) return big_endian::Load16(c->programRom + a);
    return c->bus->Read16(a);
}

inline uint32_t ReadLong(M68KContext* c, uint32_t address) {
    const uint32_t high = ReadWord(c, address);
    return high << 16 | ReadWord(c, address + 2);
}

inline void WriteByte(M68KContext* c, uint32_t address, uint8_t value) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamBase) {
        c->workRam[a & 0xFFFF] = value;
    } else {
        c->bus->Write8(a, value);
    }
}

inline void WriteWord(M68KContext* c, uint32_t address, uint16_t value) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamBase) {
        uint8_t* p = c->workRam + (a & 0xFFFF);
        p[0] = uint8_t(value >> 8);
        p[1] = uint8_t(value);
    } else {
        c->bus->Write16(a, value);
    }
}

// Two words, high first, each with its own wait and its own choice of path.
inline void WriteLong(M68KContext* c, uint32_t address, uint32_t value) {
    WriteWord(c, address, uint16_t(value >> 16));
    WriteWord(c, address + 2, uint16_t(value));
}

// The accessors translated code calls inline. Work RAM, and the program
// images below the waited limit, are reached in place with one range test and
// charge nothing here: their waits are certain (bit 23 is set, or the address
// is below 0x500000), so the translator counts them with the block's other
// pending charges. Every other access goes to the bus out of line, with the
// pending charges (base cycles and counted waits before this access) added
// around it, so that the bus sees the exact count and the counted waits of
// this access are not paid twice.
struct PendingCharge {
    uint32_t cycles;  // base cycles not yet added
    uint32_t waits;   // waits counted but not yet added
};

uint8_t BusReadByte(M68KContext* c, uint32_t address, PendingCharge pending);
uint16_t BusReadWord(M68KContext* c, uint32_t address, PendingCharge pending);
uint32_t BusReadLong(M68KContext* c, uint32_t address, PendingCharge pending);
uint16_t BusFetchWord(M68KContext* c, uint32_t address, PendingCharge pending);
uint32_t BusFetchLong(M68KContext* c, uint32_t address, PendingCharge pending);
void BusWriteByte(M68KContext* c, uint32_t address, uint8_t value, PendingCharge pending);
void BusWriteWord(M68KContext* c, uint32_t address, uint16_t value, PendingCharge pending);
void BusWriteLong(M68KContext* c, uint32_t address, uint32_t value, PendingCharge pending);

// A call out of line on the context itself; a routine's working copy has its
// own (routine_state.h), which brings the context up to date around the call.
template <typename Call>
QUILLMAR_M68K_INLINE auto OutOfLine(M68KContext* c, Call call) {
    return call(c);
}

namespace memory_detail {
// Whether the bytes [a, a + n) lie in the program image, where every access waits.
template <typename Context>
QUILLMAR_M68K_INLINE bool InImage(const Context* c, uint32_t a, uint32_t n) {
    return a + n <= c->programSize && a + n <= kWaitedBelow;
}
}  // namespace memory_detail

namespace memory_detail {
// The work RAM bytes at a 24-bit address at or above kWorkRamBase.
template <typename Context>
QUILLMAR_M68K_INLINE uint8_t* Ram(Context* c, uint32_t a) {
    return c->workRam + (uintptr_t(a) - kWorkRamBase);
}
}  // namespace memory_detail

// Work RAM is where nearly every access through a register goes: the other
// paths are laid out of the way.
template <typename Context>
QUILLMAR_M68K_INLINE uint8_t ReadByteAt(Context* c, uint32_t address, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamBase) [[likely]]
        return *memory_detail::Ram(c, a);
    if (memory_detail::InImage(c, a, 1)) return c->programRom[a];
    return OutOfLine(c, [&](M68KContext* cpu) { return BusReadByte(cpu, address, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE uint16_t ReadWordAt(Context* c, uint32_t address, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamBase) [[likely]]
        return big_endian::Load16(memory_detail::Ram(c, a));
    if (memory_detail::InImage(c, a, 2)) return big_endian::Load16(c->programRom + a);
    return OutOfLine(c, [&](M68KContext* cpu) { return BusReadWord(cpu, address, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE uint32_t ReadLongAt(Context* c, uint32_t address, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (a - kWorkRamBase <= 0xFFFCu) [[likely]]
        return big_endian::Load32(memory_detail::Ram(c, a));
    if (memory_detail::InImage(c, a, 4)) return big_endian::Load32(c->programRom + a);
    return OutOfLine(c, [&](M68KContext* cpu) { return BusReadLong(cpu, address, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE uint16_t FetchWordAt(Context* c, uint32_t address, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (memory_detail::InImage(c, a, 2)) return big_endian::Load16(c->opcodes + a);
    return OutOfLine(c, [&](M68KContext* cpu) { return BusFetchWord(cpu, address, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE uint32_t FetchLongAt(Context* c, uint32_t address, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (memory_detail::InImage(c, a, 4)) return big_endian::Load32(c->opcodes + a);
    return OutOfLine(c, [&](M68KContext* cpu) { return BusFetchLong(cpu, address, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE void WriteByteAt(Context* c, uint32_t address, uint8_t value, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFF;
    if (a >= kWorkRamBase) [[likely]] {
        *memory_detail::Ram(c, a) = value;
        return;
    }
    OutOfLine(c, [&](M68KContext* cpu) { return BusWriteByte(cpu, address, value, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE void WriteWordAt(Context* c, uint32_t address, uint16_t value, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (a >= kWorkRamBase) [[likely]] {
        big_endian::Store16(memory_detail::Ram(c, a), value);
        return;
    }
    OutOfLine(c, [&](M68KContext* cpu) { return BusWriteWord(cpu, address, value, pending); });
}

template <typename Context>
QUILLMAR_M68K_INLINE void WriteLongAt(Context* c, uint32_t address, uint32_t value, PendingCharge pending) {
    const uint32_t a = address & 0xFFFFFE;
    if (a - kWorkRamBase <= 0xFFFCu) [[likely]] {
        big_endian::Store32(memory_detail::Ram(c, a), value);
        return;
    }
    OutOfLine(c, [&](M68KContext* cpu) { return BusWriteLong(cpu, address, value, pending); });
}

}  // namespace quillmar
