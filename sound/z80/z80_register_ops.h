#pragma once
// Register, pair, stack and flag operations over any holder of the Z80's
// registers: the context itself, and the copy a translated routine holds in
// its own locals. The holder D has Reg(code), f, ix, iy and sp, and its own
// Read8 and Write8; the flag rules are those of z80_alu.h.
#include <cstdint>
#include <cstring>

#include "sound/z80/z80_alu.h"

namespace quillmar {

// Register codes of the instruction set, the index into regs.
enum Z80Reg : int { kRegB = 0, kRegC = 1, kRegD = 2, kRegE = 3, kRegH = 4, kRegL = 5, kRegA = 7 };

// Index choice: what HL means for one instruction.
enum Z80Index : int { kIndexHL = 0, kIndexIX = 1, kIndexIY = 2 };

// What BlockTransferPasses ran: its passes, their T-states, and whether the
// instruction must run again.
struct Z80Passes {
    uint32_t passes;
    uint32_t cycles;
    bool again;
};

template <typename D>
struct Z80RegisterOps {
    D& Self() { return static_cast<D&>(*this); }
    const D& Self() const { return static_cast<const D&>(*this); }

    uint16_t BC() const { return uint16_t(Self().Reg(kRegB) << 8 | Self().Reg(kRegC)); }
    uint16_t DE() const { return uint16_t(Self().Reg(kRegD) << 8 | Self().Reg(kRegE)); }
    uint16_t HL() const { return uint16_t(Self().Reg(kRegH) << 8 | Self().Reg(kRegL)); }
    void SetBC(uint16_t v) {
        Self().Reg(kRegB) = uint8_t(v >> 8);
        Self().Reg(kRegC) = uint8_t(v);
    }
    void SetDE(uint16_t v) {
        Self().Reg(kRegD) = uint8_t(v >> 8);
        Self().Reg(kRegE) = uint8_t(v);
    }
    void SetHL(uint16_t v) {
        Self().Reg(kRegH) = uint8_t(v >> 8);
        Self().Reg(kRegL) = uint8_t(v);
    }

    // Registers by instruction-set code, HL replaced by IX/IY per index choice.
    uint16_t GetPair(int code, int index) const {
        switch (code) {
            case 0: return Self().BC();
            case 1: return Self().DE();
            case 2: return index == kIndexHL ? Self().HL() : index == kIndexIX ? Self().ix : Self().iy;
            default: return Self().sp;
        }
    }
    void SetPair(int code, int index, uint16_t value) {
        switch (code) {
            case 0: Self().SetBC(value); break;
            case 1: Self().SetDE(value); break;
            case 2:
                if (index == kIndexHL)
                    Self().SetHL(value);
                else if (index == kIndexIX)
                    Self().ix = value;
                else
                    Self().iy = value;
                break;
            default: Self().sp = value; break;
        }
    }
    uint8_t GetReg8(int code, int index) const {
        if (index != kIndexHL && (code == kRegH || code == kRegL)) {
            const uint16_t x = index == kIndexIX ? Self().ix : Self().iy;
            return code == kRegH ? uint8_t(x >> 8) : uint8_t(x);
        }
        return Self().Reg(code);
    }
    void SetReg8(int code, int index, uint8_t value) {
        if (index != kIndexHL && (code == kRegH || code == kRegL)) {
            uint16_t& x = index == kIndexIX ? Self().ix : Self().iy;
            x = code == kRegH ? uint16_t((x & 0x00FF) | value << 8) : uint16_t((x & 0xFF00) | value);
            return;
        }
        Self().Reg(code) = value;
    }
    // Condition code 0-7: NZ Z NC C PO PE P M.
    bool Condition(int code) const {
        static constexpr uint8_t kMask[4] = {kFlagZ, kFlagC, kFlagPV, kFlagS};
        const bool set = (Self().f & kMask[code >> 1]) != 0;
        return set == ((code & 1) != 0);
    }

    // Words: both bytes in place with one page lookup when they share a
    // published page, else byte by byte (low byte first) as Read8/Write8 go.
    [[gnu::always_inline]] uint16_t Read16(uint16_t address) {
        const uint8_t* page = Self().bus->readPages[address >> 8];
        if (page && (address & 0xFF) != 0xFF) [[likely]]
            return uint16_t(page[(address & 0xFF) + 1] << 8 | page[address & 0xFF]);
        const uint8_t low = Self().Read8(address);
        const uint8_t high = Self().Read8(uint16_t(address + 1));
        return uint16_t(high << 8 | low);
    }
    [[gnu::always_inline]] void Write16(uint16_t address, uint16_t value) {
        uint8_t* page = Self().bus->writePages[address >> 8];
        if (page && (address & 0xFF) != 0xFF) [[likely]] {
            page[address & 0xFF] = uint8_t(value);
            page[(address & 0xFF) + 1] = uint8_t(value >> 8);
            return;
        }
        Self().Write8(address, uint8_t(value));
        Self().Write8(uint16_t(address + 1), uint8_t(value >> 8));
    }
    [[gnu::always_inline]] void Push(uint16_t value) {
        Self().sp = uint16_t(Self().sp - 2);
        Write16(Self().sp, value);
    }
    [[gnu::always_inline]] uint16_t Pop() {
        const uint16_t value = Read16(Self().sp);
        Self().sp = uint16_t(Self().sp + 2);
        return value;
    }

    // Arithmetic with the Z80's flags.
    void Alu8(int kind, uint8_t operand) { Self().Reg(kRegA) = Z80Alu8(Self().f, kind, Self().Reg(kRegA), operand); }
    void Add16(int target, uint16_t operand) { SetPair(2, target, Z80Add16(Self().f, GetPair(2, target), operand)); }
    void Adc16(uint16_t operand) { Self().SetHL(Z80Adc16(Self().f, Self().HL(), operand)); }
    void Sbc16(uint16_t operand) { Self().SetHL(Z80Sbc16(Self().f, Self().HL(), operand)); }
    uint8_t Inc8(uint8_t value) { return Z80Inc8(Self().f, value); }
    uint8_t Dec8(uint8_t value) { return Z80Dec8(Self().f, value); }
    void Bit(int bit, uint8_t value, uint8_t source) { Z80Bit(Self().f, bit, value, source); }
    uint8_t RotateShift(int kind, uint8_t value) { return Z80RotateShift(Self().f, kind, value); }
    void RotateA(int kind) { Self().Reg(kRegA) = Z80RotateA(Self().f, kind, Self().Reg(kRegA)); }
    // LDI LDD (step 1, -1), and one pass of LDIR LDDR: true when it must run again.
    [[gnu::always_inline]] bool BlockTransfer(int step, bool repeat) {
        const uint16_t hl = Self().HL(), de = Self().DE();
        const uint8_t v = Self().Read8(hl);
        Self().Write8(de, v);
        Self().SetHL(uint16_t(hl + step));
        Self().SetDE(uint16_t(de + step));
        const uint16_t bc = uint16_t(Self().BC() - 1);
        Self().SetBC(bc);
        Z80BlockTransferFlags(Self().f, v, Self().Reg(kRegA), bc);
        return repeat && bc != 0;
    }

    // LDI, LDD, LDIR and LDDR as the processor runs them: each pass is an
    // instruction of its own, 16 T-states, and 21 when it must run again (the
    // caller then sets PC back to it). The first pass runs as the instruction
    // begins at `start`, through the bus if need be. Further passes run here
    // while each would begin before `until` and both its bytes lie in pages
    // published for plain access, so no bus call sees the count: a block move
    // costs a few host instructions a byte instead of an instruction's worth.
    [[gnu::always_inline]] Z80Passes BlockTransferPasses(int step, bool repeat, uint64_t start, uint64_t until) {
        if (!BlockTransfer(step, repeat)) return {1, 16, false};
        Z80Passes run{1, 21, true};
        while (start + run.cycles < until) {
            const uint16_t hl = Self().HL(), de = Self().DE(), bc = Self().BC();
            const uint8_t* from = Self().bus->readPages[hl >> 8];
            uint8_t* to = Self().bus->writePages[de >> 8];
            if (!from || !to) break;
            // The passes that stay inside both pages, BC and the time allowed.
            const uint32_t fromAt = hl & 0xFF, toAt = de & 0xFF;
            uint32_t n = step > 0 ? 0x100 - (fromAt > toAt ? fromAt : toAt) : (fromAt < toAt ? fromAt : toAt) + 1;
            if (n > bc) n = bc;
            const uint64_t fit = (until - (start + run.cycles) - 1) / 21 + 1;
            if (n > fit) n = uint32_t(fit);
            // A destination that starts inside the bytes still to be read in
            // the move's direction fills, as on the processor: DE one step
            // past HL repeats HL's byte, farther it goes byte by byte. Any
            // other pair moves as one block.
            const uint8_t* source = from + fromAt;
            uint8_t* target = to + toAt;
            const uintptr_t s = uintptr_t(source), t = uintptr_t(target);
            const bool fills = step > 0 ? t > s && t < s + n : t < s && t + n > s;
            uint8_t v = 0;
            if (step > 0 ? t == s + 1 : t + 1 == s) {
                v = *source;
                std::memset(step > 0 ? target : target + 1 - int(n), v, n);
            } else if (fills) {
                for (int k = 0; k < int(n); ++k) {
                    v = source[k * step];
                    target[k * step] = v;
                }
            } else {
                const int first = step > 0 ? 0 : 1 - int(n);
                std::memmove(target + first, source + first, n);
                v = target[int(n - 1) * step];
            }
            Self().SetHL(uint16_t(hl + int(n) * step));
            Self().SetDE(uint16_t(de + int(n) * step));
            Self().SetBC(uint16_t(bc - n));
            Z80BlockTransferFlags(Self().f, v, Self().Reg(kRegA), uint16_t(bc - n));
            run.passes += n;
            if (bc == n) {
                run.cycles += 21 * (n - 1) + 16;
                run.again = false;
                return run;
            }
            run.cycles += 21 * n;
        }
        return run;
    }
};

}  // namespace quillmar
