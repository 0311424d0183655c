// The decode table: one handler per opcode, chosen by the opcode's family in
// the instruction descriptions (instruction_set.h), built once on first use.
// An encoding the processor does not define takes its exception. The busy
// families give the instance made for the opcode's addressing mode, size and
// operation.
#include "core/m68k/instruction_set.h"
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

// The family alone settles the handler where one function serves all its opcodes: 0x7005, MOVEQ
// #5,D0, gets Moveq whatever its value and register. The Pick functions are given the opcode
// again, because their choice depends on more than the family, as for 0x2200, MOVE.L D0,D1. The
// switch has no default label, so a compiler that warns about unhandled enumerators can point out
// a family added without a case.
Handler HandlerOf(uint16_t op) {
    switch (Describe(op).family) {
        case M68KFamily::Illegal:
        case M68KFamily::LineA:
        // Not every undefined encoding ends in NotRun: the next two families have handlers of
        // their own, so comparing a table entry with NotRun does not find them all.
        case M68KFamily::LineF: return NotRun;
        case M68KFamily::IllegalAfterImmediateWord: return NotRunAfterImmediateWord;
        case M68KFamily::IllegalAfterOperand: return NotRunAfterOperand;
        case M68KFamily::Move: return PickMove(op);
        case M68KFamily::Movea: return PickMovea(op);
        case M68KFamily::Moveq: return Moveq;
        case M68KFamily::AddSub: return PickAddSub(op);
        case M68KFamily::AddaSuba: return PickAddaSuba(op);
        case M68KFamily::AddxSubx: return AddxSubx;
        case M68KFamily::AddqSubq: return PickAddqSubq(op);
        case M68KFamily::Cmp: return PickCmp(op);
        case M68KFamily::Cmpa: return PickCmpa(op);
        case M68KFamily::Cmpm: return Cmpm;
        case M68KFamily::Eor: return PickEor(op);
        case M68KFamily::OrAnd: return PickOrAnd(op);
        case M68KFamily::Immediate: return PickImmediate(op);
        case M68KFamily::ImmediateToStatus: return ImmediateToStatus;
        case M68KFamily::NegxClrNegNot: return PickNegxClrNegNot(op);
        case M68KFamily::Tst: return PickTst(op);
        case M68KFamily::Tas: return Tas;
        case M68KFamily::Swap: return Swap;
        case M68KFamily::Ext: return Ext;
        case M68KFamily::Lea: return PickLea(op);
        case M68KFamily::Pea: return PickPea(op);
        case M68KFamily::Exg: return Exg;
        case M68KFamily::Link: return Link;
        case M68KFamily::Unlk: return Unlk;
        case M68KFamily::MoveUsp: return MoveUsp;
        case M68KFamily::Chk: return Chk;
        case M68KFamily::MoveFromSr: return MoveFromSr;
        case M68KFamily::MoveToCcr: return MoveToCcr;
        case M68KFamily::MoveToSr: return MoveToSr;
        case M68KFamily::Nbcd: return Nbcd;
        case M68KFamily::AbcdSbcd: return AbcdSbcd;
        case M68KFamily::ShiftMemory: return ShiftMemory;
        case M68KFamily::ShiftRegister: return PickShiftRegister(op);
        case M68KFamily::BitDynamic: return PickBitDynamic(op);
        case M68KFamily::BitStatic: return PickBitStatic(op);
        case M68KFamily::Movep: return Movep;
        case M68KFamily::Multiply: return PickMultiply(op);
        case M68KFamily::Divide: return PickDivide(op);
        case M68KFamily::MovemToMemory: return PickMovemToMemory(op);
        case M68KFamily::MovemFromMemory: return PickMovemFromMemory(op);
        case M68KFamily::Branch: return PickBranch(op);
        case M68KFamily::Bsr: return Bsr;
        case M68KFamily::Dbcc: return PickDbcc(op);
        case M68KFamily::Scc: return PickScc(op);
        case M68KFamily::Jmp:
        // Both families share one picker, which sees only the opcode and has to tell them apart by
        // its bits: JSR (A0) is 0x4E90 and JMP (A0) is 0x4ED0.
        case M68KFamily::Jsr: return PickJsrJmp(op);
        case M68KFamily::Rts: return Rts;
        case M68KFamily::Rte: return Rte;
        case M68KFamily::Rtr: return Rtr;
        case M68KFamily::Trap: return Trap;
        case M68KFamily::Trapv: return Trapv;
        case M68KFamily::Reset: return ResetInstruction;
        case M68KFamily::Stop: return Stop;
        case M68KFamily::Nop: return Nop;
    }
    // Reached only by a family value that has no case above.
    return NotRun;
}

}  // namespace

// Zero-filled until DecodeTable has run once, so code that reads the array by name needs that call
// first. Its size covers each 16-bit opcode, so an index of that type needs no bound test.
Handler decodeTable[65536];

// The static's initializer fills the table on the first call; later calls only return the pointer,
// and threads that arrive during the fill wait for it.
const Handler* DecodeTable() {
    static const bool built = [] {
        // The counter is wider than an opcode because a 16-bit one would wrap from 65535 to 0 and
        // the loop would not end.
        for (uint32_t op = 0; op < 65536; ++op) decodeTable[op] = HandlerOf(uint16_t(op));
        return true;
    }();
    (void)built;
    return decodeTable;
}

}  // namespace quillmar::ops
