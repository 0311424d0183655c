#include "tools/pellast/flag_liveness.h"

#include "tools/pellast/emit/instruction_kinds.h"

namespace pellast {

FlagUse FlagUseOf(const Instruction& i) {
    FlagUse use;
    if (i.kind != Kind::Plain && i.kind != Kind::Scc) {
        use.leaves = true;
        use.reads = AllFlags;
        return use;
    }
    const uint16_t op = i.opcode;
    if (i.kind == Kind::Scc) {
        use.reads = AllFlags;  // its condition's flags; all of them keeps the rule simple
    } else if (kinds::Move(i) || kinds::Moveq(i) || kinds::Tst(i) || kinds::OrAnd(i) || kinds::Eor(i) ||
               kinds::Swap(i) || kinds::Ext(i) || kinds::Tas(i) || kinds::Multiply(i) || kinds::Cmp(i) ||
               kinds::Cmpa(i) || kinds::Cmpm(i)) {
        use.sets = kFlagsNZVC;
    } else if (kinds::AddSub(i)) {
        use.sets = AllFlags;
    } else if (kinds::AddqSubq(i)) {
        use.sets = ((op >> 3) & 7) == 1 ? 0 : AllFlags;
    } else if (kinds::Immediate(i)) {
        const uint32_t which = (op >> 9) & 7;
        use.sets = (which == 2 || which == 3) ? AllFlags : kFlagsNZVC;
    } else if (kinds::NegxClrNegNot(i)) {
        const uint32_t which = (op >> 9) & 3;  // NEGX, CLR, NEG, NOT
        if (which == 0) {
            use.sets = FlagC | FlagV | FlagN | FlagX;  // Z only cleared: it is read
            use.reads = FlagX | FlagZ;
        } else {
            use.sets = which == 2 ? AllFlags : kFlagsNZVC;
        }
    } else if (kinds::AddxSubx(i)) {
        use.sets = FlagC | FlagV | FlagN | FlagX;
        use.reads = FlagX | FlagZ;
    } else if (kinds::Bcd(i) || kinds::Nbcd(i)) {
        use.sets = FlagC | FlagN | FlagX;
        use.reads = FlagX | FlagZ;
    } else if (kinds::BitDynamic(i) || kinds::BitStatic(i)) {
        use.sets = FlagZ;
    } else if (kinds::ShiftMemory(i) || kinds::ShiftRegister(i)) {
        const bool memory = kinds::ShiftMemory(i);
        const uint32_t kind = memory ? (op >> 9) & 3 : (op >> 3) & 3;
        const bool registerCount = !memory && (op & 0x20) != 0;
        // A register count of 0 leaves X; a plain rotate never sets it.
        use.sets = (kind == quillmar::ShiftRotate || registerCount) ? kFlagsNZVC : AllFlags;
        if (kind == quillmar::ShiftRotateExtend) use.reads = FlagX;
    } else if (kinds::Divide(i) || kinds::Chk(i) || kinds::Trapv(i)) {
        // May raise an exception, whose frame holds the whole status register.
        use.sets = kinds::Divide(i) ? kFlagsNZVC : 0;
        use.reads = AllFlags;
    } else if (kinds::MoveToCcr(i) || kinds::ImmediateToStatus(i) || kinds::MoveFromSr(i) || kinds::MoveToSr(i)) {
        use.sets = AllFlags;
        use.reads = AllFlags;
    } else if (kinds::Movea(i) || kinds::AddaSuba(i) || kinds::Lea(i) || kinds::Pea(i) || kinds::Exg(i) ||
               kinds::MovemToMemory(i) || kinds::MovemFromMemory(i) || kinds::Movep(i) || kinds::Link(i) ||
               kinds::Unlk(i) || kinds::MoveUsp(i) || kinds::Nop(i) || kinds::Reset(i)) {
        use.sets = 0;
    } else {
        use.reads = AllFlags;  // anything else is assumed to read every flag and leave
        use.leaves = true;
    }
    return use;
}

void MarkLiveFlags(PlannedBlock& block) {
    uint8_t live = AllFlags;  // the block's end is a block boundary
    for (size_t i = block.instructions.size(); i-- > 0;) {
        PlannedInstruction& p = block.instructions[i];
        const FlagUse use = FlagUseOf(*p.insn);
        if (p.interpreted || use.leaves) {
            p.flagsLive = AllFlags;
            live = AllFlags;
            continue;
        }
        p.flagsLive = live;
        live = uint8_t((live & ~use.sets) | use.reads);
    }
}

}  // namespace pellast
