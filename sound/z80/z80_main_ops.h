#pragma once
// What each unprefixed opcode is: its kind of instruction, its register,
// pair, ALU and condition fields, its operand bytes and whether its (HL)
// operand becomes (IX+d). The one place the opcode's bit patterns are read:
// the interpreter and the translator both decode from this table.
#include <array>
#include <cstdint>

#include "sound/z80/z80_flag_use.h"

namespace quillmar {

enum class Z80MainKind : uint8_t {
    Nop,
    ExAf,
    Djnz,
    Jr,
    JrCond,             // condition y - 4
    LoadPairImmediate,  // LD rr,nn (pair p)
    AddPair,            // ADD HL,rr (pair p)
    StoreAIndirect,     // LD (BC),A / LD (DE),A (pair p)
    LoadAIndirect,      // LD A,(BC) / LD A,(DE) (pair p)
    StorePairAbsolute,  // LD (nn),HL
    LoadPairAbsolute,   // LD HL,(nn)
    StoreAAbsolute,     // LD (nn),A
    LoadAAbsolute,      // LD A,(nn)
    IncPair,
    DecPair,
    IncMemory,
    DecMemory,
    IncRegister,  // register y
    DecRegister,
    LoadMemoryImmediate,    // LD (HL),n
    LoadRegisterImmediate,  // LD r,n (register y)
    RotateA,                // RLCA RRCA RLA RRA (kind y)
    Daa,
    Cpl,
    Scf,
    Ccf,
    Halt,
    LoadRegisterMemory,    // LD r,(HL) (register y)
    LoadMemoryRegister,    // LD (HL),r (register z)
    LoadRegisterRegister,  // LD r,r' (y from z)
    AluMemory,             // ALU kind y on (HL)
    AluRegister,           // ALU kind y on register z
    AluImmediate,          // ALU kind y on n
    RetCond,               // condition y
    Ret,
    PopAf,
    PopPair,  // pair p
    PushAf,
    PushPair,
    Exx,
    JpIndirect,  // JP (HL)
    LoadSpPair,  // LD SP,HL
    JpCond,      // condition y
    Jp,
    CallCond,  // condition y
    Call,
    Rst,  // to y * 8
    Out,  // OUT (n),A
    In,   // IN A,(n)
    ExSpPair,
    ExDeHl,
    Di,
    Ei,
    PrefixCB,
    PrefixED,
    PrefixIndex,  // DD, FD
};

struct Z80MainOp {
    Z80MainKind kind = Z80MainKind::Nop;
    uint8_t y = 0;         // bits 3-5: register, ALU or rotate kind, condition, restart
    uint8_t z = 0;         // bits 0-2: source register
    uint8_t p = 0;         // bits 4-5: register pair (3 is SP)
    uint8_t operands = 0;  // bytes after the opcode: immediate, address or offset
    bool indexed = false;  // its (HL) becomes (IX+d) or (IY+d): a displacement byte first
    Z80FlagUse flags;
};

// The flags an unprefixed opcode of a kind (field y) reads and sets.
constexpr Z80FlagUse Z80MainFlagUse(Z80MainKind kind, uint8_t y) {
    using K = Z80MainKind;
    switch (kind) {
        case K::ExAf: return {kFlagsAll, kFlagsAll};
        case K::PushAf: return {kFlagsAll, 0};
        case K::PopAf: return {0, kFlagsAll};
        case K::JrCond: return {Z80ConditionFlag(y - 4), 0};
        case K::JpCond:
        case K::CallCond:
        case K::RetCond: return {Z80ConditionFlag(y), 0};
        case K::AddPair: return {0, kFlagsBelowSzpv};
        case K::RotateA: return {uint8_t(y >= 2 ? kFlagC : 0), kFlagsBelowSzpv};  // RLA and RRA rotate through C
        case K::IncMemory:
        case K::DecMemory:
        case K::IncRegister:
        case K::DecRegister: return {0, kFlagsButC};
        case K::Daa: return {kFlagC | kFlagH | kFlagN, uint8_t(~kFlagN)};
        case K::Cpl: return {0, kFlagH | kFlagN | kFlag5 | kFlag3};
        case K::Scf: return {0, kFlagsBelowSzpv};
        case K::Ccf: return {kFlagC, kFlagsBelowSzpv};
        case K::AluMemory:
        case K::AluRegister:
        case K::AluImmediate: return {uint8_t(y == 1 || y == 3 ? kFlagC : 0), kFlagsAll};  // ADC and SBC read C
        default: return {};  // loads, exchanges of other registers, stack, jumps, ports, interrupt switches
    }
}

constexpr Z80MainOp Z80DecodeMain(uint8_t op) {
    using K = Z80MainKind;
    const uint8_t y = (op >> 3) & 7, z = op & 7, p = y >> 1;
    const auto make = [&](K kind, int operands = 0, bool indexed = false) {
        return Z80MainOp{kind, y, z, p, uint8_t(operands), indexed, Z80MainFlagUse(kind, y)};
    };
    switch (op) {
        case 0x00: return make(K::Nop);
        case 0x08: return make(K::ExAf);
        case 0x10: return make(K::Djnz, 1);
        case 0x18: return make(K::Jr, 1);
        case 0x02:
        case 0x12: return make(K::StoreAIndirect);
        case 0x0A:
        case 0x1A: return make(K::LoadAIndirect);
        case 0x22: return make(K::StorePairAbsolute, 2);
        case 0x2A: return make(K::LoadPairAbsolute, 2);
        case 0x32: return make(K::StoreAAbsolute, 2);
        case 0x3A: return make(K::LoadAAbsolute, 2);
        case 0x34: return make(K::IncMemory, 0, true);
        case 0x35: return make(K::DecMemory, 0, true);
        case 0x36: return make(K::LoadMemoryImmediate, 1, true);
        case 0x27: return make(K::Daa);
        case 0x2F: return make(K::Cpl);
        case 0x37: return make(K::Scf);
        case 0x3F: return make(K::Ccf);
        case 0x76: return make(K::Halt);
        case 0xC3: return make(K::Jp, 2);
        case 0xC9: return make(K::Ret);
        case 0xCB: return make(K::PrefixCB);
        case 0xCD: return make(K::Call, 2);
        case 0xD3: return make(K::Out, 1);
        case 0xD9: return make(K::Exx);
        case 0xDB: return make(K::In, 1);
        case 0xDD:
        case 0xFD: return make(K::PrefixIndex);
        case 0xE3: return make(K::ExSpPair);
        case 0xE9: return make(K::JpIndirect);
        case 0xEB: return make(K::ExDeHl);
        case 0xED: return make(K::PrefixED);
        case 0xF1: return make(K::PopAf);
        case 0xF3: return make(K::Di);
        case 0xF5: return make(K::PushAf);
        case 0xF9: return make(K::LoadSpPair);
        case 0xFB: return make(K::Ei);
        default: break;
    }
    if ((op & 0xE7) == 0x20) return make(K::JrCond, 1);
    if ((op & 0xCF) == 0x01) return make(K::LoadPairImmediate, 2);
    if ((op & 0xCF) == 0x09) return make(K::AddPair);
    if ((op & 0xCF) == 0x03) return make(K::IncPair);
    if ((op & 0xCF) == 0x0B) return make(K::DecPair);
    if ((op & 0xC7) == 0x04) return make(K::IncRegister);
    if ((op & 0xC7) == 0x05) return make(K::DecRegister);
    if ((op & 0xC7) == 0x06) return make(K::LoadRegisterImmediate, 1);
    if ((op & 0xE7) == 0x07) return make(K::RotateA);
    if (op >= 0x40 && op < 0x80) {
        if (z == 6) return make(K::LoadRegisterMemory, 0, true);
        if (y == 6) return make(K::LoadMemoryRegister, 0, true);
        return make(K::LoadRegisterRegister);
    }
    if (op >= 0x80 && op < 0xC0) return z == 6 ? make(K::AluMemory, 0, true) : make(K::AluRegister);
    if ((op & 0xC7) == 0xC0) return make(K::RetCond);
    if ((op & 0xCF) == 0xC1) return make(K::PopPair);
    if ((op & 0xCF) == 0xC5) return make(K::PushPair);
    if ((op & 0xC7) == 0xC2) return make(K::JpCond, 2);
    if ((op & 0xC7) == 0xC4) return make(K::CallCond, 2);
    if ((op & 0xC7) == 0xC6) return make(K::AluImmediate, 1);
    return make(K::Rst);  // (op & 0xC7) == 0xC7: every opcode has a kind
}

constexpr std::array<Z80MainOp, 256> MakeZ80MainOps() {
    std::array<Z80MainOp, 256> table{};
    for (int op = 0; op < 256; ++op) table[op] = Z80DecodeMain(uint8_t(op));
    return table;
}

inline constexpr std::array<Z80MainOp, 256> Z80MainOps = MakeZ80MainOps();

static_assert([] {
    for (int op = 0; op < 256; ++op)
        if (Z80MainOps[op].kind == Z80MainKind::Rst && (op & 0xC7) != 0xC7) return false;
    return true;
}());

}  // namespace quillmar
