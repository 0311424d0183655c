#pragma once
// Memory, stack and register access of the Z80. Inline: translated sound
// routines call these once or more per instruction. Pages the bus publishes
// are read and written in place; the rest goes through its calls.
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_tables.h"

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

[[gnu::always_inline]] inline uint16_t Z80Context::Read16(uint16_t address) {
    uint8_t low = Read8(address);
    uint8_t high = Read8(uint16_t(address + 1));
    return uint16_t(high << 8 | low);
}

[[gnu::always_inline]] inline void Z80Context::Write16(uint16_t address, uint16_t value) {
    Write8(address, uint8_t(value));
    Write8(uint16_t(address + 1), uint8_t(value >> 8));
}

[[gnu::always_inline]] inline void Z80Context::Push(uint16_t value) {
    sp = uint16_t(sp - 2);
    Write8(sp, uint8_t(value));
    Write8(uint16_t(sp + 1), uint8_t(value >> 8));
}

[[gnu::always_inline]] inline uint16_t Z80Context::Pop() {
    uint8_t low = Read8(sp);
    uint8_t high = Read8(uint16_t(sp + 1));
    sp = uint16_t(sp + 2);
    return uint16_t(high << 8 | low);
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

inline uint16_t Z80Context::GetPair(int code, int index) const {
    switch (code) {
        case 0: return BC();
        case 1: return DE();
        case 2: return index == kIndexHL ? HL() : index == kIndexIX ? ix : iy;
        default: return sp;
    }
}

inline void Z80Context::SetPair(int code, int index, uint16_t value) {
    switch (code) {
        case 0: SetBC(value); break;
        case 1: SetDE(value); break;
        case 2:
            if (index == kIndexHL)
                SetHL(value);
            else if (index == kIndexIX)
                ix = value;
            else
                iy = value;
            break;
        default: sp = value; break;
    }
}

inline uint8_t Z80Context::GetReg8(int code, int index) const {
    if (index != kIndexHL && (code == kRegH || code == kRegL)) {
        uint16_t x = index == kIndexIX ? ix : iy;
        return code == kRegH ? uint8_t(x >> 8) : uint8_t(x);
    }
    return regs[code];
}

inline void Z80Context::SetReg8(int code, int index, uint8_t value) {
    if (index != kIndexHL && (code == kRegH || code == kRegL)) {
        uint16_t& x = index == kIndexIX ? ix : iy;
        x = code == kRegH ? uint16_t((x & 0x00FF) | value << 8) : uint16_t((x & 0xFF00) | value);
        return;
    }
    regs[code] = value;
}

inline bool Z80Context::Condition(int code) const {
    // NZ Z NC C PO PE P M: the flag tested, then whether it must be set.
    static constexpr uint8_t kMask[4] = {kFlagZ, kFlagC, kFlagPV, kFlagS};
    bool set = (f & kMask[code >> 1]) != 0;
    return set == ((code & 1) != 0);
}

}  // namespace quillmar
