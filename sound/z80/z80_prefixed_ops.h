#pragma once
// What each opcode of the ED and CB groups is, as z80_main_ops.h says it for
// the unprefixed ones: the one place their bit patterns are read. The
// interpreter, pellast's decoder and its code generator all decode from
// these tables.
#include <array>
#include <cstdint>

#include "sound/z80/z80_flag_use.h"

namespace quillmar {

enum class Z80EdKind : uint8_t {
    Nop,                // the undefined codes: 8 T-states and nothing else
    InPort,             // IN r,(C) (register y; 6 sets only the flags)
    OutPort,            // OUT (C),r (register y; 6 writes 0)
    SbcPair,            // SBC HL,rr (pair p)
    AdcPair,            // ADC HL,rr (pair p)
    StorePairAbsolute,  // LD (nn),rr (pair p)
    LoadPairAbsolute,   // LD rr,(nn) (pair p)
    Neg,
    Return,         // RETN, and RETI alike
    InterruptMode,  // IM mode
    LoadIA,
    LoadRA,
    LoadAI,
    LoadAR,
    Rrd,
    Rld,
    BlockTransfer,  // LDI LDD LDIR LDDR (step, repeat)
    BlockCompare,   // CPI CPD CPIR CPDR
    BlockIn,        // INI IND INIR INDR
    BlockOut,       // OUTI OUTD OTIR OTDR
};

struct Z80EdOp {
    Z80EdKind kind = Z80EdKind::Nop;
    uint8_t y = 0;         // bits 3-5: register
    uint8_t p = 0;         // bits 4-5: register pair (3 is SP)
    uint8_t operands = 0;  // bytes after the opcode: the address of LD (nn)
    uint8_t mode = 0;      // of IM: the undocumented forms act as IM 0 or the mode they repeat
    int8_t step = 0;       // of the block group: 1 up, -1 down
    bool repeat = false;   // of the block group: runs again until done
    Z80FlagUse flags;
};

// The flags an ED opcode of a kind reads and sets.
constexpr Z80FlagUse Z80EdFlagUse(Z80EdKind kind) {
    using K = Z80EdKind;
    switch (kind) {
        case K::InPort:
        case K::LoadAI:
        case K::LoadAR:
        case K::Rrd:
        case K::Rld:
        case K::BlockCompare: return {0, kFlagsButC};
        case K::SbcPair:
        case K::AdcPair: return {kFlagC, kFlagsAll};
        case K::Neg:
        case K::BlockIn:
        case K::BlockOut: return {0, kFlagsAll};
        case K::BlockTransfer: return {0, kFlagH | kFlagPV | kFlagN | kFlag5 | kFlag3};
        default: return {};  // loads of pairs and I and R, ports out, returns, interrupt modes
    }
}

constexpr Z80EdOp Z80DecodeEdFields(uint8_t op) {
    using K = Z80EdKind;
    constexpr uint8_t kModes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    Z80EdOp out{K::Nop, uint8_t(y), uint8_t(p), 0, 0, 0, false, {}};
    if (x == 2) {
        if (z > 3 || y < 4) return out;
        constexpr K kBlock[4] = {K::BlockTransfer, K::BlockCompare, K::BlockIn, K::BlockOut};
        out.kind = kBlock[z];
        out.step = int8_t(q ? -1 : 1);
        out.repeat = y >= 6;
        return out;
    }
    if (x != 1) return out;
    switch (z) {
        case 0: out.kind = K::InPort; return out;
        case 1: out.kind = K::OutPort; return out;
        case 2: out.kind = q ? K::AdcPair : K::SbcPair; return out;
        case 3:
            out.kind = q ? K::LoadPairAbsolute : K::StorePairAbsolute;
            out.operands = 2;
            return out;
        case 4: out.kind = K::Neg; return out;
        case 5: out.kind = K::Return; return out;
        case 6:
            out.kind = K::InterruptMode;
            out.mode = kModes[y];
            return out;
        default: break;
    }
    constexpr K kSeventh[8] = {K::LoadIA, K::LoadRA, K::LoadAI, K::LoadAR, K::Rrd, K::Rld, K::Nop, K::Nop};
    out.kind = kSeventh[y];
    return out;
}

constexpr Z80EdOp Z80DecodeEd(uint8_t op) {
    Z80EdOp out = Z80DecodeEdFields(op);
    out.flags = Z80EdFlagUse(out.kind);
    return out;
}

constexpr std::array<Z80EdOp, 256> MakeZ80EdOps() {
    std::array<Z80EdOp, 256> table{};
    for (int op = 0; op < 256; ++op) table[op] = Z80DecodeEd(uint8_t(op));
    return table;
}

inline constexpr std::array<Z80EdOp, 256> Z80EdOps = MakeZ80EdOps();

enum class Z80CbKind : uint8_t {
    RotateShift,  // RLC RRC RL RR SLA SRA SLL SRL (kind y)
    Bit,          // BIT y
    Reset,        // RES y
    Set,          // SET y
};

struct Z80CbOp {
    Z80CbKind kind = Z80CbKind::RotateShift;
    uint8_t y = 0;    // bits 3-5: the bit, or the rotate or shift kind
    uint8_t reg = 0;  // bits 0-2: the register, 6 for the memory operand
    Z80FlagUse flags;
};

constexpr Z80CbOp Z80DecodeCb(uint8_t op) {
    constexpr Z80CbKind kKinds[4] = {Z80CbKind::RotateShift, Z80CbKind::Bit, Z80CbKind::Reset, Z80CbKind::Set};
    const Z80CbKind kind = kKinds[op >> 6];
    const uint8_t y = (op >> 3) & 7;
    // RL and RR rotate through C; BIT keeps it; RES and SET leave F.
    const Z80FlagUse flags = kind == Z80CbKind::RotateShift
                                 ? Z80FlagUse{uint8_t(y == 2 || y == 3 ? kFlagC : 0), kFlagsAll}
                             : kind == Z80CbKind::Bit ? Z80FlagUse{0, kFlagsButC}
                                                      : Z80FlagUse{};
    return Z80CbOp{kind, y, uint8_t(op & 7), flags};
}

constexpr std::array<Z80CbOp, 256> MakeZ80CbOps() {
    std::array<Z80CbOp, 256> table{};
    for (int op = 0; op < 256; ++op) table[op] = Z80DecodeCb(uint8_t(op));
    return table;
}

inline constexpr std::array<Z80CbOp, 256> Z80CbOps = MakeZ80CbOps();

}  // namespace quillmar
