// The description of every opcode: the family by the opcode's group and fields,
// then the addressing modes the processor allows that family (anything else is
// illegal), then its time, flags and flow.
#include "core/m68k/instruction_set.h"

#include <array>

namespace quillmar {
namespace {

using F = M68KFamily;

// Classes of effective addresses the processor's families accept.
constexpr bool DataAlterable(uint32_t c) { return c == 0 || (c >= 2 && c <= 8); }
// Classes 9 to 11, PC-relative and immediate, cannot be written, which is why the alterable tests
// stop at 8.
constexpr bool MemoryAlterable(uint32_t c) { return c >= 2 && c <= 8; }
constexpr bool Alterable(uint32_t c) { return c <= 8; }
// Everything but an address register. The upper bound of 11 also refuses classes 12 to 14, which
// mode 7 yields for registers 5 to 7.
constexpr bool Data(uint32_t c) { return c == 0 || (c >= 2 && c <= 11); }
constexpr bool Any(uint32_t c) { return c <= 11; }
// Operands that have an address without stepping a register: postincrement (3) and predecrement
// (4) are left out along with registers and immediates.
constexpr bool Control(uint32_t c) { return c == 2 || (c >= 5 && c <= 10); }

uint32_t RegX(uint16_t op) { return (op >> 9) & 7; }
uint32_t Mode(uint16_t op) { return (op >> 3) & 7; }
// Only 0 to 2 are operand sizes. The value 3 marks a different instruction in most groups, so the
// classifiers test for it before treating the field as a size.
uint32_t SizeField(uint16_t op) { return (op >> 6) & 3; }
uint32_t ClassOf(uint16_t op) { return EaClassOf(Mode(op), op & 7); }

// The family alone, with legality: an encoding whose family exists but whose
// mode or size the processor does not allow is Illegal.
F Group0(uint16_t op) {
    const uint32_t rx = RegX(op), size = SizeField(op), c = ClassOf(op);
    // Bit 8 marks a bit number held in a data register. Mode 1 would name an address register,
    // which bit operations cannot use, so that slot encodes MOVEP.
    if (op & 0x0100) {
        if (Mode(op) == 1) return F::Movep;
        // For bit operations the size field is the kind, not a size. Kind 0 is BTST, which only
        // reads, so it also accepts PC-relative and immediate operands; the others write back and
        // need an alterable one.
        return (size == 0 ? Data(c) : DataAlterable(c)) ? F::BitDynamic : F::Illegal;
    }
    if (rx == 4) return (size == 0 ? Data(c) && c != 11 : DataAlterable(c)) ? F::BitStatic : F::Illegal;
    // Class 11 as a destination means CCR (size 0) or SR (size 1): 0x003C is ORI to CCR and 0x027C
    // is ANDI to SR. This has to come before the DataAlterable test below, which refuses class 11.
    if (c == 11 && size <= 1 && rx != 7) {
        if (rx == 0 || rx == 1 || rx == 5) return F::ImmediateToStatus;
        return F::IllegalAfterImmediateWord;
    }
    if (size == 3) return F::Illegal;
    // Taken for any class that gets this far, because the addressing mode has not been checked
    // yet.
    if (rx == 7) return F::IllegalAfterOperand;
    return DataAlterable(c) ? F::Immediate : F::Illegal;
}

F Group4(uint16_t op) {
    // The single opcodes without operand fields are matched whole, before the ranges and masks
    // below look at parts of the opcode.
    switch (op) {
        case 0x4E70: return F::Reset;
        case 0x4E71: return F::Nop;
        case 0x4E72: return F::Stop;
        case 0x4E73: return F::Rte;
        case 0x4E75: return F::Rts;
        case 0x4E76: return F::Trapv;
        case 0x4E77: return F::Rtr;
        default: break;
    }
    const uint32_t c = ClassOf(op), size = SizeField(op);
    if (op >= 0x4E40 && op <= 0x4E4F) return F::Trap;
    if (op >= 0x4E50 && op <= 0x4E57) return F::Link;
    if (op >= 0x4E58 && op <= 0x4E5F) return F::Unlk;
    if (op >= 0x4E60 && op <= 0x4E6F) return F::MoveUsp;
    if (op >= 0x4E80 && op <= 0x4EFF) return Control(c) ? ((op & 0x40) ? F::Jmp : F::Jsr) : F::Illegal;
    // The mask leaves out bits 9-11, the register number, so one comparison covers all eight
    // registers. LEA and CHK have bit 8 set, so they cannot clash with the cases of the switch
    // below, whose high bytes are all even.
    if ((op & 0xF1C0) == 0x41C0) return Control(c) ? F::Lea : F::Illegal;
    if ((op & 0xF1C0) == 0x4180) return Data(c) ? F::Chk : F::Illegal;
    switch (op & 0xFF00) {
        case 0x4000: return !DataAlterable(c) ? F::Illegal : size == 3 ? F::MoveFromSr : F::NegxClrNegNot;
        case 0x4200: return size != 3 && DataAlterable(c) ? F::NegxClrNegNot : F::Illegal;
        case 0x4400:
            if (size == 3) return Data(c) ? F::MoveToCcr : F::Illegal;
            return DataAlterable(c) ? F::NegxClrNegNot : F::Illegal;
        case 0x4600:
            if (size == 3) return Data(c) ? F::MoveToSr : F::Illegal;
            return DataAlterable(c) ? F::NegxClrNegNot : F::Illegal;
        case 0x4800:
            if (size == 0) return DataAlterable(c) ? F::Nbcd : F::Illegal;
            // PEA needs a control address, so the data register form of the same bits is free to
            // mean SWAP.
            if (size == 1) return c == 0 ? F::Swap : Control(c) ? F::Pea : F::Illegal;
            if (c == 0) return F::Ext;
            // Storing allows predecrement but not postincrement. Loading, under 0x4C00, is the
            // reverse and also accepts the PC-relative classes, since it only reads them.
            return (c == 2 || c == 4 || (c >= 5 && c <= 8)) ? F::MovemToMemory : F::Illegal;
        case 0x4A00:
            // 0x4AFC, the ILLEGAL opcode, ends here: its operand fields give class 11, which is
            // not alterable.
            if (!DataAlterable(c)) return F::Illegal;
            return size == 3 ? F::Tas : F::Tst;
        case 0x4C00:
            if (!(op & 0x80)) return F::Illegal;
            return (c == 2 || c == 3 || Control(c)) ? F::MovemFromMemory : F::Illegal;
        default: return F::Illegal;
    }
}

// The top four bits select the group; each group then tests its special encodings ahead of the
// general form, because they occupy modes or sizes the general form cannot use. Reordering the
// tests inside a case would change the family of those opcodes.
F Classify(uint16_t op) {
    const uint32_t size = SizeField(op), mode = Mode(op), c = ClassOf(op);
    switch (op >> 12) {
        case 0x0: return Group0(op);
        case 0x1:
        case 0x2:
        case 0x3: {
            const bool byte = (op >> 12) == 1;
            // MOVE stores its destination with the fields swapped, mode in bits 6-8 and register
            // in bits 9-11. Destination mode 1 is MOVEA, which has no byte form.
            if (((op >> 6) & 7) == 1) return !byte && Any(c) ? F::Movea : F::Illegal;
            const uint32_t dst = EaClassOf((op >> 6) & 7, RegX(op));
            // An address register cannot be a byte source: 0x1008, a byte move from A0 to D0, is
            // Illegal.
            return DataAlterable(dst) && Any(c) && !(byte && c == 1) ? F::Move : F::Illegal;
        }
        case 0x4: return Group4(op);
        case 0x5:
            // Scc cannot write an address register, so mode 1 is DBcc: 0x51C8 has size field 3 and
            // mode 1.
            if (size == 3) return mode == 1 ? F::Dbcc : DataAlterable(c) ? F::Scc : F::Illegal;
            return Alterable(c) && !(size == 0 && c == 1) ? F::AddqSubq : F::Illegal;
        // Condition 1 would be a branch that is never taken; its encoding serves as BSR.
        case 0x6: return ((op >> 8) & 15) == 1 ? F::Bsr : F::Branch;
        case 0x7: return (op & 0x100) ? F::Illegal : F::Moveq;
        case 0x8:
        case 0xC: {
            const bool andGroup = (op >> 12) == 0xC;
            if (size == 3) return Data(c) ? (andGroup ? F::Multiply : F::Divide) : F::Illegal;
            // Bit 8 sends the result to the operand, which must then be memory. Modes 0 and 1 are
            // therefore free for other instructions: 0xC140 and 0xC148 are EXG, as is 0xC188,
            // while 0xC180 stays Illegal.
            if ((op & 0x100) && mode <= 1) {
                if (size == 0) return F::AbcdSbcd;
                if (andGroup && ((size == 1) || (size == 2 && mode == 1))) return F::Exg;
                return F::Illegal;
            }
            if (op & 0x100) return MemoryAlterable(c) ? F::OrAnd : F::Illegal;
            return Data(c) ? F::OrAnd : F::Illegal;
        }
        case 0x9:
        case 0xD:
            if (size == 3) return Any(c) ? F::AddaSuba : F::Illegal;
            // As above, the register modes of the to-memory direction are reused: mode 0 is the
            // register form of ADDX or SUBX, mode 1 the predecrement memory form.
            if ((op & 0x100) && mode <= 1) return F::AddxSubx;
            if (op & 0x100) return MemoryAlterable(c) ? F::AddSub : F::Illegal;
            return Any(c) && !(size == 0 && c == 1) ? F::AddSub : F::Illegal;
        case 0xB:
            if (size == 3) return Any(c) ? F::Cmpa : F::Illegal;
            if (!(op & 0x100)) return Any(c) && !(size == 0 && c == 1) ? F::Cmp : F::Illegal;
            // Mode 1 is taken by CMPM. Unlike OR and AND, EOR to a data register exists only in
            // this direction, so the test below is DataAlterable rather than MemoryAlterable.
            if (mode == 1) return F::Cmpm;
            return DataAlterable(c) ? F::Eor : F::Illegal;
        case 0xE:
            if (size != 3) return F::ShiftRegister;
            return !(op & 0x800) && MemoryAlterable(c) ? F::ShiftMemory : F::Illegal;
        case 0xA: return F::LineA;
        default: return F::LineF;
    }
}

// Relies on SizeIndex counting byte, word, long as 0, 1, 2 like the field. Field value 3 is no
// size; DescribeOpcode replaces it before it would get here.
SizeIndex SizeOfField(uint16_t op) { return SizeIndex(SizeField(op) & 3); }

// Size of MOVE's top bits: 0x1 byte, 0x3 word, 0x2 long.
SizeIndex MoveSize(uint16_t op) {
    const uint32_t top = op >> 12;
    return top == 1 ? SizeByte : top == 3 ? SizeWord : SizeLong;
}

// Leaves size, flow, timing and otherTime alone, so a case that departs from their defaults
// assigns them itself, and settles d.size first where the time is computed from it.
void Set(M68KInstruction& d, uint8_t sets, uint8_t reads, uint32_t time) {
    d.flagsSet = sets;
    d.flagsRead = reads;
    d.time = uint16_t(time);
}

}  // namespace

M68KInstruction DescribeOpcode(uint16_t op) {
    namespace t = times;
    M68KInstruction d;
    d.family = Classify(op);
    d.eaClass = uint8_t(ClassOf(op));
    // A starting value only: where bits 6-7 are not a size, the family's case below overrides it.
    // The copy s keeps this first value, so cases that change the size pass d.size to the time
    // functions instead.
    d.size = SizeField(op) == 3 ? SizeWord : SizeOfField(op);
    const uint32_t c = d.eaClass;
    const SizeIndex s = d.size;
    // The meaning depends on the family: result to memory for ADD or AND, long for ADDA and CMPA,
    // SUBQ rather than ADDQ, DIVS rather than DIVU.
    const bool bit8 = (op & 0x100) != 0;
    // Every family has its own case and there is no default, so a compiler's switch warning can
    // point out a newly added family that lacks one.
    switch (d.family) {
        case F::Illegal:
        case F::IllegalAfterImmediateWord:
        case F::IllegalAfterOperand:
        case F::LineA:
        case F::LineF:
            // The frame holds the status register as it stands.
            d.flow = M68KFlow::Raise;
            d.mayRaise = true;
            Set(d, 0, kAllFlags, t::kIllegal);
            break;
        case F::Move:
            d.size = MoveSize(op);
            // 0x2290, a long move from (A0) to (A1), costs 4 + 8 + 8 = 20.
            Set(d, kFlagsNZVC, 0, t::Move(d.size, c, EaClassOf((op >> 6) & 7, RegX(op))));
            break;
        case F::Movea:
            d.size = MoveSize(op);
            Set(d, 0, 0, t::Movea(d.size, c));
            break;
        case F::Moveq:
            d.size = SizeLong;
            Set(d, kFlagsNZVC, 0, t::kMoveq);
            break;
        case F::AddSub: Set(d, kAllFlags, 0, t::Arith(s, c, bit8)); break;
        case F::OrAnd: Set(d, kFlagsNZVC, 0, t::Arith(s, c, bit8)); break;
        case F::AddaSuba:
            d.size = bit8 ? SizeLong : SizeWord;
            Set(d, 0, 0, t::AddaSuba(d.size, c));
            break;
        case F::AddxSubx:
            // Z is only ever cleared: the old Z is read.
            Set(d, kFlagC | kFlagV | kFlagN | kFlagX, kFlagX | kFlagZ,
                t::AddxSubx(s, (op & 8) != 0, (op >> 12) == 0x9));
            break;
        // With an address register as destination the flags are left untouched.
        case F::AddqSubq: Set(d, c == 1 ? 0 : kAllFlags, 0, t::Addq(s, c, bit8)); break;
        case F::Cmp: Set(d, kFlagsNZVC, 0, t::Cmp(s, c)); break;
        case F::Cmpa:
            d.size = bit8 ? SizeLong : SizeWord;
            Set(d, kFlagsNZVC, 0, t::Cmpa(d.size, c));
            break;
        case F::Cmpm: Set(d, kFlagsNZVC, 0, t::Cmpm(s)); break;
        case F::Eor: Set(d, kFlagsNZVC, 0, t::Eor(s, c)); break;
        case F::Immediate: {
            const uint32_t which = RegX(op);  // 0 ORI, 1 ANDI, 2 SUBI, 3 ADDI, 5 EORI, 6 CMPI
            Set(d, (which == 2 || which == 3) ? kAllFlags : kFlagsNZVC, 0, t::Immediate(s, c, which == 6));
            break;
        }
        case F::ImmediateToStatus:
            Set(d, kAllFlags, kAllFlags, t::kImmediateToStatus);
            // The word form writes SR and can change mode or interrupt mask; the byte form reaches
            // only CCR, so its flow stays Next.
            if (SizeField(op) == 1) d.flow = M68KFlow::SrWrite;
            break;
        case F::NegxClrNegNot: {
            const uint32_t which = (op >> 9) & 3;  // NEGX, CLR, NEG, NOT
            if (which == 0)
                Set(d, kFlagC | kFlagV | kFlagN | kFlagX, kFlagX | kFlagZ, 0);
            else
                Set(d, which == 2 ? kAllFlags : kFlagsNZVC, 0, 0);
            // Both Set calls above store a time of 0, so the real figure has to be written after
            // them.
            d.time = uint16_t(t::OneOperand(s, c));
            break;
        }
        case F::Tst: Set(d, kFlagsNZVC, 0, t::Tst(s, c)); break;
        case F::Tas:
            d.size = SizeByte;
            Set(d, kFlagsNZVC, 0, t::Tas(c));
            break;
        case F::Swap:
            d.size = SizeLong;
            Set(d, kFlagsNZVC, 0, t::kSwap);
            break;
        case F::Ext:
            // Bits 6-7 do not follow the usual coding here: 0x4880 (field 2) is the word form,
            // 0x48C0 (field 3) the long one.
            d.size = SizeField(op) == 2 ? SizeWord : SizeLong;
            Set(d, kFlagsNZVC, 0, t::kExt);
            break;
        case F::Lea:
            d.size = SizeLong;
            Set(d, 0, 0, t::Lea(c));
            break;
        case F::Pea:
            d.size = SizeLong;
            Set(d, 0, 0, t::Pea(c));
            break;
        case F::Exg:
            d.size = SizeLong;
            Set(d, 0, 0, t::kExg);
            break;
        case F::Link:
            d.size = SizeLong;
            Set(d, 0, 0, t::kLink);
            break;
        case F::Unlk:
            d.size = SizeLong;
            Set(d, 0, 0, t::kUnlk);
            break;
        case F::MoveUsp:
            d.size = SizeLong;
            Set(d, 0, 0, t::kMoveUsp);
            break;
        case F::Chk:
            d.size = SizeWord;
            d.mayRaise = true;
            d.timing = M68KTiming::MayRaise;
            Set(d, 0, kAllFlags, t::Chk(c));
            // The trap is added to the base: with the bound in a data register, 10 in bounds and
            // 10 + 30 = 40 when it raises.
            d.otherTime = uint16_t(t::Chk(c) + t::kChkTrap);
            break;
        case F::MoveFromSr:
            d.size = SizeWord;
            Set(d, 0, kAllFlags, t::MoveFromSr(c));
            break;
        case F::MoveToCcr:
            d.size = SizeWord;
            Set(d, kAllFlags, 0, t::MoveToSr(c));
            break;
        case F::MoveToSr:
            d.size = SizeWord;
            d.flow = M68KFlow::SrWrite;
            Set(d, kAllFlags, 0, t::MoveToSr(c));
            break;
        case F::Nbcd:
            d.size = SizeByte;
            Set(d, kFlagC | kFlagN | kFlagX, kFlagX | kFlagZ, t::Nbcd(c));
            break;
        case F::AbcdSbcd:
            d.size = SizeByte;
            Set(d, kFlagC | kFlagN | kFlagX, kFlagX | kFlagZ, (op & 8) ? t::kAbcdMemory : t::kAbcdRegister);
            break;
        case F::ShiftMemory: {
            const uint32_t kind = (op >> 9) & 3;
            d.size = SizeWord;
            Set(d, kind == ShiftRotate ? kFlagsNZVC : kAllFlags, kind == ShiftRotateExtend ? kFlagX : 0,
                t::ShiftMemory(c));
            break;
        }
        case F::ShiftRegister: {
            const uint32_t kind = (op >> 3) & 3;
            const bool registerCount = (op & 0x20) != 0;
            // A register count of 0 leaves X; a plain rotate never sets it.
            Set(d, (kind == ShiftRotate || registerCount) ? kFlagsNZVC : kAllFlags,
                kind == ShiftRotateExtend ? kFlagX : 0, t::ShiftRegister(s));
            // A count in a register is known only at run time, so the steps are left to be added
            // then. An immediate count is folded into the base, where field 0 stands for 8: a word
            // shift by 8 costs 6 + 2 * 8 = 22, by 3 it costs 12.
            if (registerCount) {
                d.timing = M68KTiming::PerShift;
            } else {
                d.time = uint16_t(d.time + t::kShiftStep * (RegX(op) == 0 ? 8 : RegX(op)));
            }
            break;
        }
        case F::BitDynamic:
        case F::BitStatic:
            // In a data register the bit number can reach all 32 bits; in memory the operation
            // touches one byte.
            d.size = c == 0 ? SizeLong : SizeByte;
            Set(d, kFlagZ, 0, t::BitOp(SizeField(op), c, d.family == F::BitStatic));
            break;
        case F::Movep:
            d.size = (op & 0x40) ? SizeLong : SizeWord;
            Set(d, 0, 0, t::Movep((op & 0x40) != 0));
            break;
        case F::Multiply:
            d.size = SizeWord;
            d.timing = M68KTiming::PerBit;
            Set(d, kFlagsNZVC, 0, t::Multiply(c));
            break;
        case F::Divide:
            d.size = SizeWord;
            d.mayRaise = true;
            d.timing = M68KTiming::MayRaise;
            Set(d, kFlagsNZVC, kAllFlags, t::Divide(c, bit8));
            // This replaces the base time instead of adding to it, so the effective address does
            // not count here.
            d.otherTime = uint16_t(t::kDivideByZero);
            break;
        case F::MovemToMemory:
        case F::MovemFromMemory:
            d.size = (op & 0x40) ? SizeLong : SizeWord;
            d.timing = M68KTiming::PerRegister;
            // The base covers no registers yet: storing four longs to -(A7) comes to 8 + 4 * 8 =
            // 40.
            Set(d, 0, 0, d.family == F::MovemToMemory ? t::MovemToMemory(c) : t::MovemFromMemory(c));
            break;
        case F::Branch: {
            const uint32_t cc = (op >> 8) & 15;
            d.flow = cc == 0 ? M68KFlow::Bra : M68KFlow::Bcc;
            d.timing = cc == 0 ? M68KTiming::Fixed : M68KTiming::Branch;
            // A zero low byte means that a displacement word follows, which makes the untaken
            // branch dearer: 12 for 0x6600, 8 for 0x6604.
            Set(d, 0, ConditionFlags(cc), cc == 0 ? t::kBranchTaken : t::BranchNotTaken((op & 0xFF) == 0));
            d.otherTime = uint16_t(t::kBranchTaken);
            break;
        }
        case F::Bsr:
            d.flow = M68KFlow::Bsr;
            Set(d, 0, 0, t::kBsr);
            break;
        case F::Dbcc:
            d.flow = M68KFlow::Dbcc;
            d.timing = M68KTiming::Dbcc;
            Set(d, 0, ConditionFlags(op >> 8), t::kDbccHolds);
            // Only two of the three outcomes fit in the description. When the counter runs out the
            // time is times::kDbccExpired, which whoever runs the instruction has to pick.
            d.otherTime = uint16_t(t::kDbccLoops);
            break;
        case F::Scc:
            d.size = SizeByte;
            if (c == 0) {
                d.timing = M68KTiming::SccRegister;
                Set(d, 0, ConditionFlags(op >> 8), t::SccRegister(false));
                d.otherTime = uint16_t(t::SccRegister(true));
            } else {
                // To memory the time does not depend on the condition, so the timing stays Fixed.
                Set(d, 0, ConditionFlags(op >> 8), t::SccMemory(c));
            }
            break;
        case F::Jmp:
            d.flow = M68KFlow::Jmp;
            Set(d, 0, 0, t::Jmp(c));
            break;
        case F::Jsr:
            d.flow = M68KFlow::Jsr;
            Set(d, 0, 0, t::Jsr(c));
            break;
        case F::Rts:
            d.flow = M68KFlow::Rts;
            Set(d, 0, 0, t::kRts);
            break;
        case F::Rte:
            d.flow = M68KFlow::Rte;
            // The status register comes off the stack, so every flag is replaced and none of the
            // old ones matters.
            Set(d, kAllFlags, 0, t::kRte);
            break;
        case F::Rtr:
            d.flow = M68KFlow::Rtr;
            Set(d, kAllFlags, 0, t::kRtr);
            break;
        case F::Trap:
            d.flow = M68KFlow::Trap;
            d.mayRaise = true;
            Set(d, 0, kAllFlags, t::kTrap);
            break;
        case F::Trapv:
            d.mayRaise = true;
            d.timing = M68KTiming::MayRaise;
            // Only V decides the trap, but the exception frame saves the whole status register, so
            // all flags count as read.
            Set(d, 0, kAllFlags, t::kTrapv);
            d.otherTime = uint16_t(t::kTrapvTaken);
            break;
        case F::Reset: Set(d, 0, 0, t::kReset); break;
        case F::Stop:
            d.flow = M68KFlow::Stop;
            // STOP loads the status register from its immediate word, hence all flags set.
            Set(d, kAllFlags, 0, t::kStop);
            break;
        case F::Nop: Set(d, 0, 0, t::kNop); break;
    }
    return d;
}

const M68KInstruction& Describe(uint16_t op) {
    // Built on the first call, which C++ guarantees happens once even with several threads; later
    // calls only index it. The table lives until the program ends, so callers may keep the
    // reference.
    static const std::array<M68KInstruction, 65536> table = [] {
        std::array<M68KInstruction, 65536> all{};
        // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and never
        // end the loop.
        for (uint32_t o = 0; o < 65536; ++o) all[o] = DescribeOpcode(uint16_t(o));
        return all;
    }();
    return table[op];
}

}  // namespace quillmar
