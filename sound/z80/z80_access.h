#pragma once
// Memory access and register exchanges of the Z80. Inline: the interpreter
// calls these once or more per instruction. Pages the bus publishes are read
// and written in place; the rest goes through its calls.
#include "sound/z80/z80_context.h"

namespace quillmar {

[[gnu::always_inline]] inline uint8_t Z80Context::Read8(uint16_t address) {
    if (const uint8_t* page = bus->readPages[address >> 8]) return page[address & 0xFF];
    return bus->Read(address);
}

[[gnu::always_inline]] inline void Z80Context::Write8(uint16_t address, uint8_t value) {
    if (uint8_t* page = bus->writePages[address >> 8])
        page[address & 0xFF] = value;
    else
        bus->Write(address, value);
}

[[gnu::always_inline]] inline uint8_t Z80Context::FetchByte() {
    const uint16_t address = pc++;
    if (address < bus->codeEnd) [[likely]]
        return bus->code[address];
    return Read8(address);
}

[[gnu::always_inline]] inline uint8_t Z80Context::FetchOpcode() { return FetchByte(); }

[[gnu::always_inline]] inline uint16_t Z80Context::Fetch16() {
    uint8_t low = FetchByte();
    uint8_t high = FetchByte();
    return uint16_t(high << 8 | low);
}

inline void Z80Context::ExAf() {
    const uint8_t a = regs[kRegA];
    regs[kRegA] = altRegs[kRegA];
    altRegs[kRegA] = a;
    const uint8_t t = f;
    f = altF;
    altF = t;
}

inline void Z80Context::Exx() {
    for (int k = 0; k < 6; ++k) {
        const uint8_t t = regs[k];
        regs[k] = altRegs[k];
        altRegs[k] = t;
    }
}

}  // namespace quillmar
