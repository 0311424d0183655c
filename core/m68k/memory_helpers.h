#pragma once
// Memory access of translated code. Work RAM and the two program images are
// read and written in place; everything else goes to the bus. Each access
// charges its wait on its own address first, exactly as the interpreter's bus
// accesses do, so the two executors spend the same cycles. Nothing here is
// watched (--watch reports the interpreter's writes only).
#include "core/m68k/m68k_context.h"

namespace quillmar {

namespace memory_detail {
inline uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
}  // namespace memory_detail

inline uint16_t FetchWord(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a < c->programSize) return memory_detail::BigEndian16(c->opcodes + a);
    return c->bus->Fetch16(a);
}

inline uint32_t FetchLong(M68KContext* c, uint32_t address) {
    const uint32_t high = FetchWord(c, address);
    return high << 16 | FetchWord(c, address + 2);
}

inline uint8_t ReadByte(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) return c->workRam[a & 0xFFFF];
    if (a < c->programSize) return c->programRom[a];
    return c->bus->Read8(a);
}

inline uint16_t ReadWord(M68KContext* c, uint32_t address) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a >= 0xFF0000) return memory_detail::BigEndian16(c->workRam + (a & 0xFFFF));
    if (a < c->programSize) return memory_detail::BigEndian16(c->programRom + a);
    return c->bus->Read16(a);
}

inline uint32_t ReadLong(M68KContext* c, uint32_t address) {
    const uint32_t high = ReadWord(c, address);
    return high << 16 | ReadWord(c, address + 2);
}

inline void WriteByte(M68KContext* c, uint32_t address, uint8_t value) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFF;
    if (a >= 0xFF0000) {
        c->workRam[a & 0xFFFF] = value;
    } else {
        c->bus->Write8(a, value);
    }
}

inline void WriteWord(M68KContext* c, uint32_t address, uint16_t value) {
    c->ChargeWait(address);
    const uint32_t a = address & 0xFFFFFE;
    if (a >= 0xFF0000) {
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

}  // namespace quillmar
