/*
 * Decides whether a 16-bit word is a 68000 instruction, and which one. ProcessorEncoding tries the
 * table's rows in order and returns the first that RowMatches accepts. RowMatches reads the
 * pattern against the opcode from bit 15 down, collects the size and addressing fields on the way,
 * and then has ModeAllowed judge those fields against the row's mode group. Nothing is stored
 * between calls, so a result depends on the opcode and the constant table alone.
 */
#pragma once
// The 68000's instruction encodings as its programmer's manual lists them: one
// row per instruction form, its bit pattern and the addressing modes its
// effective address may take. An opcode no row matches is not an instruction
// of the processor and takes the illegal-instruction exception (ILLEGAL,
// 0x4AFC, is one of those on purpose). Written from the manual, not from the
// interpreter.
#include <cstdint>

namespace m68ktest {

// The modes an effective-address field may name, as the manual groups them.
enum class Modes {
    // For rows whose pattern has no 'E': RowMatches then collects no field and never consults the
    // group.
    None,
    All,
    // An address register is refused as a byte operand only: 0x1008 (MOVE.B A0,D0) fails where
    // 0x3008 (MOVE.W A0,D0) passes.
    AllButAnForByte,
    Data,
    DataNoImmediate,
    DataAlterable,
    MemoryAlterable,
    Alterable,
    AlterableButAnForByte,
    Control,
    // MOVEM's store forms: -(An) is allowed, (An)+ and the PC-relative modes are not.
    ControlAlterableOrPredecrement,
    ControlOrPostincrement
};

// The pattern must hold all 16 characters, since RowMatches indexes it without looking for an end.
struct EncodingRow {
    const char* name;
    // 16 characters, bit 15 first: '0' and '1' fixed; 's' a size field of 00, 01
    // or 10 (two characters); 'E' the six bits of the effective address (mode,
    // register); 'D' MOVE's destination (register, then mode); '-' anything.
    const char* pattern;
    Modes modes;
};

// Rows may share fixed bits and are then kept apart by their modes or size. ABCD has the bits of a
// byte AND to memory with mode 0 or 1, which MemoryAlterable refuses; ADDA has those of ADD with
// size 3, which 's' refuses. Widening a row's group can therefore make it claim another
// instruction's opcodes if it stands earlier in the table.
inline constexpr EncodingRow kEncodings[] = {
    {"ORI to CCR", "0000000000111100", Modes::None},
    {"ORI to SR", "0000000001111100", Modes::None},
    {"ORI", "00000000ssEEEEEE", Modes::DataAlterable},
    {"ANDI to CCR", "0000001000111100", Modes::None},
    {"ANDI to SR", "0000001001111100", Modes::None},
    {"ANDI", "00000010ssEEEEEE", Modes::DataAlterable},
    {"SUBI", "00000100ssEEEEEE", Modes::DataAlterable},
    {"ADDI", "00000110ssEEEEEE", Modes::DataAlterable},
    {"EORI to CCR", "0000101000111100", Modes::None},
    {"EORI to SR", "0000101001111100", Modes::None},
    {"EORI", "00001010ssEEEEEE", Modes::DataAlterable},
    {"CMPI", "00001100ssEEEEEE", Modes::DataAlterable},
    {"BTST #", "0000100000EEEEEE", Modes::DataNoImmediate},
    {"BCHG #", "0000100001EEEEEE", Modes::DataAlterable},
    {"BCLR #", "0000100010EEEEEE", Modes::DataAlterable},
    {"BSET #", "0000100011EEEEEE", Modes::DataAlterable},
    {"BTST Dn", "0000---100EEEEEE", Modes::Data},
    {"BCHG Dn", "0000---101EEEEEE", Modes::DataAlterable},
    {"BCLR Dn", "0000---110EEEEEE", Modes::DataAlterable},
    {"BSET Dn", "0000---111EEEEEE", Modes::DataAlterable},
    {"MOVEP", "0000---1--001---", Modes::None},
    {"MOVEA.L", "0010---001EEEEEE", Modes::All},
    {"MOVEA.W", "0011---001EEEEEE", Modes::All},
    {"MOVE.B", "0001DDDDDDEEEEEE", Modes::AllButAnForByte},
    {"MOVE.L", "0010DDDDDDEEEEEE", Modes::All},
    {"MOVE.W", "0011DDDDDDEEEEEE", Modes::All},
    {"MOVE from SR", "0100000011EEEEEE", Modes::DataAlterable},
    {"MOVE to CCR", "0100010011EEEEEE", Modes::Data},
    {"MOVE to SR", "0100011011EEEEEE", Modes::Data},
    {"NEGX", "01000000ssEEEEEE", Modes::DataAlterable},
    {"CLR", "01000010ssEEEEEE", Modes::DataAlterable},
    {"NEG", "01000100ssEEEEEE", Modes::DataAlterable},
    {"NOT", "01000110ssEEEEEE", Modes::DataAlterable},
    {"EXT.W", "0100100010000---", Modes::None},
    {"EXT.L", "0100100011000---", Modes::None},
    {"NBCD", "0100100000EEEEEE", Modes::DataAlterable},
    {"SWAP", "0100100001000---", Modes::None},
    {"PEA", "0100100001EEEEEE", Modes::Control},
    {"TAS", "0100101011EEEEEE", Modes::DataAlterable},
    {"TST", "01001010ssEEEEEE", Modes::DataAlterable},
    {"TRAP", "010011100100----", Modes::None},
    {"LINK", "0100111001010---", Modes::None},
    {"UNLK", "0100111001011---", Modes::None},
    {"MOVE USP", "010011100110----", Modes::None},
    {"RESET", "0100111001110000", Modes::None},
    {"NOP", "0100111001110001", Modes::None},
    {"STOP", "0100111001110010", Modes::None},
    {"RTE", "0100111001110011", Modes::None},
    {"RTS", "0100111001110101", Modes::None},
    {"TRAPV", "0100111001110110", Modes::None},
    {"RTR", "0100111001110111", Modes::None},
    {"JSR", "0100111010EEEEEE", Modes::Control},
    {"JMP", "0100111011EEEEEE", Modes::Control},
    {"MOVEM to memory", "010010001-EEEEEE", Modes::ControlAlterableOrPredecrement},
    {"MOVEM to registers", "010011001-EEEEEE", Modes::ControlOrPostincrement},
    {"LEA", "0100---111EEEEEE", Modes::Control},
    {"CHK", "0100---110EEEEEE", Modes::Data},
    {"ADDQ", "0101---0ssEEEEEE", Modes::AlterableButAnForByte},
    {"SUBQ", "0101---1ssEEEEEE", Modes::AlterableButAnForByte},
    {"Scc", "0101----11EEEEEE", Modes::DataAlterable},
    {"DBcc", "0101----11001---", Modes::None},
    {"Bcc BRA BSR", "0110------------", Modes::None},
    {"MOVEQ", "0111---0--------", Modes::None},
    {"DIVU", "1000---011EEEEEE", Modes::Data},
    {"DIVS", "1000---111EEEEEE", Modes::Data},
    {"SBCD", "1000---10000----", Modes::None},
    {"OR to Dn", "1000---0ssEEEEEE", Modes::Data},
    {"OR to memory", "1000---1ssEEEEEE", Modes::MemoryAlterable},
    {"SUB to Dn", "1001---0ssEEEEEE", Modes::AllButAnForByte},
    {"SUB to memory", "1001---1ssEEEEEE", Modes::MemoryAlterable},
    {"SUBX", "1001---1ss00----", Modes::None},
    {"SUBA", "1001----11EEEEEE", Modes::All},
    {"CMP", "1011---0ssEEEEEE", Modes::AllButAnForByte},
    {"CMPA", "1011----11EEEEEE", Modes::All},
    {"EOR", "1011---1ssEEEEEE", Modes::DataAlterable},
    {"CMPM", "1011---1ss001---", Modes::None},
    {"MULU", "1100---011EEEEEE", Modes::Data},
    {"MULS", "1100---111EEEEEE", Modes::Data},
    {"ABCD", "1100---10000----", Modes::None},
    {"EXG Dx,Dy", "1100---101000---", Modes::None},
    {"EXG Ax,Ay", "1100---101001---", Modes::None},
    {"EXG Dx,Ay", "1100---110001---", Modes::None},
    {"AND to Dn", "1100---0ssEEEEEE", Modes::Data},
    {"AND to memory", "1100---1ssEEEEEE", Modes::MemoryAlterable},
    {"ADD to Dn", "1101---0ssEEEEEE", Modes::AllButAnForByte},
    {"ADD to memory", "1101---1ssEEEEEE", Modes::MemoryAlterable},
    {"ADDX", "1101---1ss00----", Modes::None},
    {"ADDA", "1101----11EEEEEE", Modes::All},
    {"shift or rotate memory", "11100---11EEEEEE", Modes::MemoryAlterable},
    {"shift or rotate register", "1110----ss------", Modes::None},
};

// Mode 0-7 and register 0-7 of an effective-address field.
inline bool ModeAllowed(Modes modes, uint32_t mode, uint32_t reg, bool byteSize) {
    const bool dn = mode == 0, an = mode == 1;
    // Mode 7 has no address register to name, so its register number selects the form instead: 0
    // and 1 absolute, 2 and 3 PC-relative, 4 immediate.
    const bool absolute = mode == 7 && reg <= 1, pcRelative = mode == 7 && (reg == 2 || reg == 3);
    const bool immediate = mode == 7 && reg == 4;
    // Mode 7 with register 5 to 7 names no operand.
    const bool exists = mode < 7 || reg <= 4;
    // Immediate counts as memory here, so Data accepts it and DataNoImmediate has to take it out
    // again.
    const bool memory = (mode >= 2 && mode <= 6) || absolute || pcRelative || immediate;
    // Control modes give an address without changing a register, which leaves out (An)+ and -(An),
    // modes 3 and 4.
    const bool control = mode == 2 || mode == 5 || mode == 6 || absolute || pcRelative;
    switch (modes) {
        case Modes::None: return true;
        case Modes::All: return exists;
        case Modes::AllButAnForByte: return exists && !(an && byteSize);
        case Modes::Data: return dn || memory;
        case Modes::DataNoImmediate: return dn || (memory && !immediate);
        // Alterable groups stop at the absolute modes: PC-relative and immediate operands cannot
        // be written.
        case Modes::DataAlterable: return dn || (mode >= 2 && mode <= 6) || absolute;
        case Modes::MemoryAlterable: return (mode >= 2 && mode <= 6) || absolute;
        case Modes::Alterable: return dn || an || (mode >= 2 && mode <= 6) || absolute;
        case Modes::AlterableButAnForByte: return dn || (an && !byteSize) || (mode >= 2 && mode <= 6) || absolute;
        case Modes::Control: return control;
        case Modes::ControlAlterableOrPredecrement: return mode == 2 || mode == 4 || mode == 5 || mode == 6 || absolute;
        case Modes::ControlOrPostincrement: return control || mode == 3;
    }
    // Each enumerator has returned above; only a value outside the enum gets here.
    return false;
}

inline bool RowMatches(const EncodingRow& row, uint16_t op) {
    uint32_t eaMode = 0, eaReg = 0, dstMode = 0, dstReg = 0;
    int eaBits = 0, dstBits = 0;
    // Stays false for rows without a size field, byte instructions such as TAS and NBCD included.
    // That does no harm, as their groups refuse An at any size.
    bool byteSize = false;
    for (int i = 0; i < 16; ++i) {
        const char c = row.pattern[i];
        const uint32_t bit = (op >> (15 - i)) & 1;
        switch (c) {
            case '0':
            case '1':
                if (bit != uint32_t(c - '0')) return false;
                break;
            case 's':
                if (i + 1 < 16 && row.pattern[i + 1] == 's') {
                    // Both size bits are read at once from the first 's': at i = 8 the shift is 6,
                    // giving bits 7 and 6.
                    const uint32_t size = (op >> (14 - i)) & 3;
                    // Size 3 is not a size but marks other instructions, such as ADDA beside ADD
                    // or Scc beside ADDQ.
                    if (size == 3) return false;
                    byteSize = size == 0;
                    // Steps over the second 's', which has already been read.
                    ++i;
                }
                break;
            // The first three bits build the mode, the next three the register: 0x3028 ends in
            // 101000, which is mode 5, register 0.
            case 'E':
                (eaBits < 3 ? eaMode : eaReg) = ((eaBits < 3 ? eaMode : eaReg) << 1) | bit;
                ++eaBits;
                break;
            // The destination has its halves the other way round: in 0x3340 the bits 001101 are
            // register 1, mode 5.
            case 'D':
                (dstBits < 3 ? dstReg : dstMode) = ((dstBits < 3 ? dstReg : dstMode) << 1) | bit;
                ++dstBits;
                break;
            default: break;
        }
    }
    // MOVE keeps its size in the top four bits, so its pattern has no 's' to set this.
    if ((op >> 12) == 1) byteSize = true;  // MOVE.B
    // Judged only after the loop, when the whole field and the size are known.
    if (eaBits == 6 && !ModeAllowed(row.modes, eaMode, eaReg, byteSize)) return false;
    // Destination mode 1 is refused here, which leaves those opcodes to the MOVEA rows.
    if (dstBits == 6 && !ModeAllowed(Modes::DataAlterable, dstMode, dstReg, byteSize)) return false;
    return true;
}

// The row of the instruction an opcode encodes, or null when the processor has none.
inline const EncodingRow* ProcessorEncoding(uint16_t op) {
    for (const EncodingRow& row : kEncodings) {
        // The pointer leads into the constant table, so it stays valid and the caller frees
        // nothing.
        if (RowMatches(row, op)) return &row;
    }
    // 0x4AFC ends here: TAS fits its fixed bits, but mode 7, register 4 is immediate and not
    // alterable, and TST refuses size 3.
    return nullptr;
}

}  // namespace m68ktest
