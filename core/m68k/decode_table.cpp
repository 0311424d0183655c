// The decode table: one handler per opcode, chosen by testing each group's
// forms in their fixed order, built once on first use. The busy families give
// the instance made for the opcode's addressing mode, size and operation.
#include <array>

#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

Handler Group0(uint16_t op) {
    const uint32_t rx = RegX(op), mode = Mode(op), size = Size(op);
    if ((op & 0x0100) && mode == 1) return Movep;
    if (op & 0x0100) return PickBitDynamic(op);
    if (rx == 4) return PickBitStatic(op);
    if ((op & 0x3F) == 0x3C && !(op & 0x80) && rx != 7) {
        if (rx == 0 || rx == 1 || rx == 5) return ImmediateToStatus;
        return NotRunAfterImmediateWord;  // SUBI, ADDI, CMPI to CCR or SR
    }
    if (size == 3) return NotRun;
    if (rx == 7) return NotRunAfterOperand;
    return PickImmediate(op);
}

Handler Group4(uint16_t op) {
    switch (op) {
        case 0x4E71: return Nop;
        case 0x4E75: return Rts;
        case 0x4E73: return Rte;
        case 0x4E77: return Rtr;
        case 0x4E70: return ResetInstruction;
        case 0x4E72: return Stop;
        case 0x4E76: return Trapv;
        default: break;
    }
    if (op >= 0x4E40 && op <= 0x4E4F) return Trap;
    if (op >= 0x4E50 && op <= 0x4E57) return Link;
    if (op >= 0x4E58 && op <= 0x4E5F) return Unlk;
    if (op >= 0x4E60 && op <= 0x4E6F) return MoveUsp;
    if (op >= 0x4E80 && op <= 0x4EFF) return PickJsrJmp(op);
    if ((op & 0xF1C0) == 0x41C0) return PickLea(op);
    if ((op & 0xF1C0) == 0x4180) return Chk;
    const uint32_t high = op & 0xFF00;
    const uint32_t size = Size(op), mode = Mode(op);
    if (high <= 0x4600) {
        if (high != 0x4000 && high != 0x4200 && high != 0x4400 && high != 0x4600) return NotRun;
        if (size == 3) {
            if (high == 0x4000) return MoveFromSr;
            if (high == 0x4200) return NotRun;
            if (high == 0x4400) return MoveToCcr;
            return MoveToSr;
        }
        return PickNegxClrNegNot(op);
    }
    if (high == 0x4800) {
        if (size == 0) return Nbcd;
        if (size == 1) return mode == 0 ? Swap : PickPea(op);
        return mode == 0 ? Ext : PickMovemToMemory(op);
    }
    if (high == 0x4A00) return size == 3 ? Tas : PickTst(op);
    if (high == 0x4C00) return (op & 0x80) ? PickMovemFromMemory(op) : NotRun;
    return NotRun;
}

Handler Classify(uint16_t op) {
    const uint32_t size = Size(op), mode = Mode(op);
    switch (op >> 12) {
        case 0x0: return Group0(op);
        case 0x1:
        case 0x2:
        case 0x3: return ((op >> 6) & 7) == 1 ? PickMovea(op) : PickMove(op);
        case 0x4: return Group4(op);
        case 0x5:
            if (size == 3) return mode == 1 ? PickDbcc(op) : PickScc(op);
            return PickAddqSubq(op);
        case 0x6: return ((op >> 8) & 15) == 1 ? Bsr : PickBranch(op);
        case 0x7: return Moveq;
        case 0x8:
        case 0xC:
            if (size == 3) {
                if ((op >> 12) == 0xC) return PickMultiply(op);
                return PickDivide(op);
            }
            if ((op & 0x1F0) == 0x100) return AbcdSbcd;
            if ((op >> 12) == 0xC && (op & 0x100) && mode <= 1 && (size == 1 || size == 2)) return Exg;
            return PickOrAnd(op);
        case 0x9:
        case 0xD:
            if (size == 3) return PickAddaSuba(op);
            if ((op & 0x130) == 0x100) return AddxSubx;
            return PickAddSub(op);
        case 0xB:
            if (size == 3) return PickCmpa(op);
            if (!(op & 0x100)) return PickCmp(op);
            if (mode == 1) return Cmpm;
            return PickEor(op);
        case 0xE: return size == 3 ? ShiftMemory : PickShiftRegister(op);
        default: return NotRun;  // 0xA and 0xF
    }
}

}  // namespace

const Handler* DecodeTable() {
    static const std::array<Handler, 65536> table = [] {
        std::array<Handler, 65536> t{};
        for (uint32_t op = 0; op < 65536; ++op) t[op] = Classify(uint16_t(op));
        return t;
    }();
    return table.data();
}

}  // namespace quillmar::ops
