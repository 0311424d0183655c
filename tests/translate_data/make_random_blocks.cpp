// Writes the random-block program as 68000 assembly: a driver that calls every
// block, then the blocks, each a few data instructions of random kinds, sizes,
// addressing modes and immediates, with a forward conditional branch inside and
// an RTS at its end; some call earlier blocks through A3, some a small callee
// of their own by a call that leaves. Addresses stay inside work RAM, the test
// I/O window and the program's data tables (random_blocks.h), but for the
// accesses at the edges of the map through A3.
// The same seed writes the same program.
//
//   make_random_blocks <seed> <blocks> <out.s>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/translate_data/random_blocks.h"

namespace {

using random_blocks::Random;

// Generates a 68000 assembly program of random but well-formed instruction blocks. main lays out
// the vectors, the stop addresses, a driver and a list of data tables, then for each block seeds a
// Random, writes the block's table and lets a BlockWriter append the code. Write picks the block's
// length and its one forward branch, and Instruction draws each item, with operand helpers that
// offer only the addressing modes an instruction accepts. Generated code keeps to register roles:
// D7 is the index, A3 is scratch, and the other address registers are pointers that later blocks
// rely on.
const char* const kSuffix[3] = {".b", ".w", ".l"};
// "t" and "f" come first so that Branch can skip them with 2 + Below(14): Bcc has no such
// conditions, while Scc and DBcc accept all sixteen.
const char* const kConditions[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                     "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
// The address registers used as work RAM pointers. Postincrement and predecrement move them, but
// no instruction loads them with an arbitrary value.
const int kRamRegs[4] = {0, 1, 2, 6};

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

std::string Signed(int v) { return std::to_string(v); }

// Writes one block and is then spent: the text, the byte bound and the remembered branch all build
// up in its members. It draws from the caller's Random, which has already produced the block's
// data table.
class BlockWriter {
public:
    BlockWriter(Random& random, int index) : r_(random), index_(index) {}

    std::string Write() {
        out_ = "Block" + std::to_string(index_) + ":\n";
        // A block has 3 to 22 items. The label falls between branchAt + 1 and count, so the branch
        // always points forward over at least one item, and a short branch never has a zero
        // displacement, which would encode a word branch.
        const int count = 3 + int(r_.Below(20));
        const int branchAt = int(r_.Below(uint32_t(count)));
        const int landAt = branchAt + 1 + int(r_.Below(uint32_t(count - branchAt)));
        for (int i = 0; i < count; ++i) {
            if (i == landAt) Land();
            if (i == branchAt) Branch();
            Instruction();
        }
        // When landAt equals count the loop never reaches it: with 5 items and the branch before
        // item 4, landAt is 5. The label then goes in front of the RTS.
        if (landAt >= count) Land();
        Line("rts");
        return out_;
    }

private:
    Random& r_;
    int index_;
    std::string out_;
    int bytes_ = 0;  // an upper bound of the code written so far, for d8(PC,Xn) reach
    // A short branch to the label 1, where it was written: made a word branch
    // where the code it jumps over could be out of its reach.
    size_t shortBranch_ = std::string::npos;
    int shortBranchBytes_ = 0;

    // Ten bytes is the longest 68000 instruction, so the default size can only overestimate.
    // Callers pass a smaller size where they know the length. Text ending in a colon is a label
    // and is not indented.
    void Line(const std::string& text, int size = 10) {
        out_ += (text.back() == ':' ? "" : "        ") + text + "\n";
        bytes_ += size;
    }
    std::string Data() const { return "Data" + std::to_string(index_); }

    int Ram() { return kRamRegs[r_.Below(4)]; }
    std::string A(int n) { return "%a" + std::to_string(n); }
    std::string D(int n) { return "%d" + std::to_string(n); }
    // D0 to D6 only. D7 indexes memory operands throughout, so a random value in it would send
    // those accesses to arbitrary addresses.
    std::string Dw() { return D(int(r_.Below(7))); }  // a data register that may be written
    uint32_t Imm(int size) { return r_.Value() & random_blocks::SizeMaskOf(size); }
    // Between -80 and 80. Word and long sizes clear bit 0, which rounds towards minus infinity, so
    // -79 becomes -80 and stays in range.
    int Disp(int size) {
        int d = int(r_.Below(161)) - 80;
        return size == 0 ? d : d & ~1;
    }
    // A word or long access at an odd address raises an address error on the 68000, so the offset
    // is made even for those sizes; byte accesses keep odd ones.
    std::string Even(int size, uint32_t base, uint32_t span) {
        uint32_t off = r_.Below(span);
        if (size != 0) off &= ~1u;
        return Hex(base + off);
    }

    // An operand that may be written: data register, work RAM or I/O.
    std::string Alterable(int size, bool allowRegister = true) {
        // Without registers the draw stops at 7, so the default case, a data register, cannot come
        // up. Callers rely on this for instructions whose destination must be memory.
        switch (r_.Below(allowRegister ? 9 : 8)) {
            case 0: return "(" + A(r_.Chance(20) ? 4 : Ram()) + ")";
            case 1: return "(" + A(Ram()) + ")+";
            case 2: return "-(" + A(Ram()) + ")";
            case 3: return Signed(Disp(size)) + "(" + A(r_.Chance(25) ? 4 : Ram()) + ")";
            case 4: return Signed(Disp(size) / 2) + "(" + A(Ram()) + ",%d7.w)";
            case 5: return "(" + Even(size, 0x9000, 0x100) + ").w";
            // An absolute short address is sign-extended: 0x9000 becomes 0xFFFF9000, which on the
            // 24-bit bus is 0xFF9000, in work RAM.
            case 6: return Even(size, 0xFF9400, 0x100);
            case 7: return Even(size, random_blocks::kIoBase + 0x800, 0x100);
            default: return Dw();
        }
    }
    // Any operand that may be read; immediates only where the caller allows.
    std::string Source(int size, bool allowImmediate = true) {
        // Draws 9 to 13 fall through to Alterable, so about a third of the sources are of the
        // kinds that can also be written.
        switch (r_.Below(14)) {
            case 0: return "(" + A(r_.Chance(30) ? 5 : Ram()) + ")";
            case 1: return "(" + A(r_.Chance(20) ? 5 : Ram()) + ")+";
            case 2: return Signed(Disp(size) / 4 * 2 + 8) + "(%a5)";
            // Disp / 4 * 2 lies between -40 and 40 and is always even, so with 8 added the offset
            // from A5 runs from -32 to 48 at any operand size.
            case 3: return Data() + "+" + std::to_string(r_.Below(24) & (size ? ~1u : ~0u)) + "(%pc)";
            case 4:
                // The indexed PC-relative mode has only an 8-bit displacement, and the data table
                // sits just before the block's code. Beyond 60 bytes of code a data register is
                // used instead.
                if (bytes_ < 60) return Data() + "+" + std::to_string(r_.Below(8)) + "(%pc,%d7.w)";
                return D(int(r_.Below(8)));
            case 5:
                // Address registers have no byte-sized access, so byte operations get a data
                // register here.
                if (size != 0) return A(int(r_.Below(8)));
                return D(int(r_.Below(8)));
            case 6:
            case 7:
                if (allowImmediate) return "#" + Hex(Imm(size));
                return D(int(r_.Below(8)));
            case 8: return "(" + A(4) + ")";
            default: return Alterable(size);
        }
    }
    // The modes that LEA and PEA accept: memory operands without postincrement or predecrement,
    // and neither registers nor immediates.
    std::string Control() {
        switch (r_.Below(6)) {
            case 0: return "(" + A(Ram()) + ")";
            case 1: return Signed(Disp(1)) + "(" + A(Ram()) + ")";
            case 2: return Signed(Disp(1) / 2) + "(" + A(Ram()) + ",%d7.l)";
            case 3: return "(" + Even(1, 0x9000, 0x100) + ").w";
            case 4: return Data() + "(%pc)";
            default: return Even(1, 0xFF9400, 0x100);
        }
    }
    std::string RegisterList(bool loading) {
        // Loads keep the address registers the blocks rely on: D0-D6 and A3 only.
        static const char* const names[] = {"%d0", "%d1", "%d2", "%d3", "%d4", "%d5", "%d6", "%a3",
                                            "%d7", "%a0", "%a1", "%a2", "%a4", "%a5", "%a6"};
        std::string list;
        // The first eight names are the ones a load may overwrite; a store may draw from all
        // fifteen. A7 is in neither pool.
        const int pool = loading ? 8 : 15;
        for (int i = 0; i < pool; ++i)
            if (r_.Chance(40)) list += (list.empty() ? "" : "/") + std::string(names[i]);
        // MOVEM needs at least one register, so an empty draw becomes D0.
        return list.empty() ? "%d0" : list;
    }

    // One time in four a DBcc, which also counts down a data register; otherwise a Bcc, short or
    // word. Since the target lies ahead, even DBcc cannot loop here.
    void Branch() {
        if (r_.Chance(25)) {
            Line("db" + std::string(kConditions[r_.Below(16)]) + " " + Dw() + ",1f");
        } else {
            const std::string text = "b" + std::string(kConditions[2 + r_.Below(14)]);
            if (r_.Chance(50)) {
                // Taken before Line appends anything: 8 spaces of indent and the mnemonic come
                // first, so this is the index of the dot. With 100 characters written and "bhi",
                // the dot is at 111 and the size letter at 112.
                shortBranch_ = out_.size() + 8 + text.size();
                shortBranchBytes_ = bytes_;
                Line(text + ".s 1f");
            } else {
                Line(text + ".w 1f");
            }
        }
    }
    void Land() {
        // A short branch reaches at most 127 bytes ahead. The letter can be changed in place
        // because ".s" and ".w" are equally long, so the text after it does not move.
        if (shortBranch_ != std::string::npos && bytes_ - shortBranchBytes_ > 120) out_[shortBranch_ + 1] = 'w';
        Line("1:");
    }

    // One draw picks the kind, and several case labels on one body give it more weight: MOVE has 4
    // chances in 38. Number 33 has no case of its own and falls to default. Some kinds write
    // several lines, yet count as one item of the block.
    void Instruction() {
        const int size = int(r_.Below(3));
        const std::string s = kSuffix[size];
        const int sizeWL = 1 + int(r_.Below(2));
        const std::string swl = kSuffix[sizeWL];
        static const char* const arith[] = {"add", "sub", "and", "or"};
        static const char* const immOps[] = {"addi", "subi", "andi", "ori", "eori", "cmpi"};
        static const char* const unary[] = {"clr", "neg", "negx", "not", "tst"};
        static const char* const shifts[] = {"asl", "asr", "lsl", "lsr", "rol", "ror", "roxl", "roxr"};
        static const char* const bits[] = {"btst", "bset", "bclr", "bchg"};
        switch (r_.Below(38)) {
            case 0:
            case 1:
            case 2:
            case 3: Line("move" + s + " " + Source(size) + "," + Alterable(size)); return;
            case 4: Line("moveq #" + Signed(int8_t(r_.Value())) + "," + Dw()); return;
            // Computed addresses go to A3 alone. The cases that access memory or jump through A3
            // load it with LEA first, so whatever is left in it here does no harm.
            case 5: Line("movea" + swl + " " + Source(sizeWL) + ",%a3"); return;
            case 6:
            case 7: {
                const char* op = arith[r_.Below(4)];
                std::string src = Source(size);
                // AND and OR take no address register as a source, nor does any byte operation, so
                // such a draw is repeated. rfind at position 0 tests how the text begins: "%a3" is
                // rejected, "(%a3)" is not.
                if ((op[0] == 'a' && op[1] == 'n') || op[0] == 'o' || size == 0)
                    while (src.rfind("%a", 0) == 0) src = Source(size);
                Line(std::string(op) + s + " " + src + "," + Dw());
                return;
            }
            case 8:
                // The register-to-memory direction, hence Alterable without registers.
                Line(std::string(r_.Chance(20) ? "eor" : arith[r_.Below(4)]) + s + " " + Dw() + "," +
                     Alterable(size, false));
                return;
            case 9: Line("eor" + s + " " + Dw() + "," + Dw()); return;
            case 10: {
                std::string src = Source(size);
                if (size == 0)
                    while (src.rfind("%a", 0) == 0) src = Source(size);
                Line("cmp" + s + " " + src + "," + D(int(r_.Below(8))));
                return;
            }
            case 11:
            case 12: Line(std::string(immOps[r_.Below(6)]) + s + " #" + Hex(Imm(size)) + "," + Alterable(size)); return;
            case 13: {
                // ADDQ and SUBQ may target an address register, but not with byte size.
                std::string dst = r_.Chance(20) && size != 0 ? "%a3" : Alterable(size);
                Line(std::string(r_.Chance(50) ? "addq" : "subq") + s + " #" + std::to_string(1 + r_.Below(8)) + "," +
                     dst);
                return;
            }
            case 14: Line(std::string(unary[r_.Below(5)]) + s + " " + Alterable(size)); return;
            case 15: {
                const int k = int(r_.Below(3));
                Line(k == 0 ? "ext.w " + Dw() : k == 1 ? "ext.l " + Dw() : "swap " + Dw());
                return;
            }
            case 16: {
                // These instructions exist in two forms only, register to register or predecrement
                // to predecrement.
                const char* op = r_.Chance(50) ? "addx" : "subx";
                if (r_.Chance(50))
                    Line(op + s + " " + Dw() + "," + Dw());
                else
                    Line(op + s + " -(" + A(Ram()) + "),-(" + A(Ram()) + ")");
                return;
            }
            case 17: Line("cmpm" + s + " (" + A(Ram()) + ")+,(" + A(Ram()) + ")+"); return;
            // Any of A0 to A6 may be the destination, since a compare changes nothing in it.
            case 18: Line("cmpa" + swl + " " + Source(sizeWL) + "," + A(int(r_.Below(7)))); return;
            case 19: Line(std::string(r_.Chance(50) ? "adda" : "suba") + swl + " " + Source(sizeWL) + ",%a3"); return;
            case 20:
                if (r_.Chance(60))
                    Line("lea " + Control() + ",%a3");
                else {
                    Line("pea " + Control());  // and popped again: the RTS must find its return address
                    Line("move.l (%sp)+," + Dw());
                }
                return;
            case 21: {
                const int k = int(r_.Below(3));
                Line(k == 0 ? "exg " + Dw() + "," + Dw() : k == 1 ? "exg " + Dw() + ",%a3" : "exg %a3,%a3");
                return;
            }
            case 22:
            case 23: {
                const char* op = shifts[r_.Below(8)];
                // Three forms: a memory shift, which exists for words only and moves one position;
                // a count in a register, whatever value it holds; and an immediate count, limited
                // to 1 to 8 by its encoding.
                if (r_.Chance(15))
                    Line(std::string(op) + ".w " + Alterable(1, false));
                else if (r_.Chance(30))
                    Line(op + s + " " + Dw() + "," + Dw());
                else
                    Line(op + s + " #" + std::to_string(1 + r_.Below(8)) + "," + Dw());
                return;
            }
            case 24:
            case 25: {
                const char* op = bits[r_.Below(4)];
                // Counts up to 39 exceed both operand widths, so the reduction is exercised: #33
                // tests bit 1 of a register, which is modulo 32, and bit 1 of a byte in memory,
                // which is modulo 8.
                std::string count = r_.Chance(50) ? "#" + std::to_string(r_.Below(40)) : D(int(r_.Below(8)));
                // The second letter is "t" only for btst, the one bit instruction that writes
                // nothing and may therefore read the PC-relative table.
                std::string dst = op[1] == 't' && r_.Chance(30) ? Data() + "+" + std::to_string(r_.Below(24)) + "(%pc)"
                                                                : Alterable(0);
                Line(std::string(op) + " " + count + "," + dst);
                return;
            }
            case 26: {
                std::string src = Source(1);
                while (src.rfind("%a", 0) == 0) src = Source(1);
                Line(std::string(r_.Chance(50) ? "mulu" : "muls") + ".w " + src + "," + Dw());
                return;
            }
            case 27: {
                // The immediate drawn here runs from 1 to 0xFFFF and is never zero. A divisor from
                // Source may be zero, which raises vector 5, and the vector table sends that to
                // Fault.
                std::string src = r_.Chance(50) ? "#" + Hex(1 + r_.Below(0xFFFF)) : Source(1);
                while (src.rfind("%a", 0) == 0) src = Source(1);
                Line(std::string(r_.Chance(50) ? "divu" : "divs") + ".w " + src + "," + Dw());
                return;
            }
            case 28: {
                const int k = int(r_.Below(3));
                const char* op = r_.Chance(50) ? "abcd" : "sbcd";
                if (k == 0)
                    Line(std::string(op) + " " + Dw() + "," + Dw());
                else if (k == 1)
                    Line(std::string(op) + " -(" + A(Ram()) + "),-(" + A(Ram()) + ")");
                else
                    Line("nbcd " + Alterable(0));
                return;
            }
            case 29: Line("s" + std::string(kConditions[r_.Below(16)]) + " " + Alterable(0)); return;
            case 30: {
                // The list may come from either pool, so its contents decide what is allowed. A
                // load is possible only if the list holds none of D7, A0 to A2 and A4 to A6:
                // "%d0/%a3" may be loaded, "%d0/%a6" is always stored.
                const std::string list = RegisterList(r_.Chance(50));
                const bool loading = list.find("%a0") == std::string::npos && list.find("%d7") == std::string::npos &&
                                     list.find("%a4") == std::string::npos && list.find("%a5") == std::string::npos &&
                                     list.find("%a6") == std::string::npos && list.find("%a1") == std::string::npos &&
                                     list.find("%a2") == std::string::npos && r_.Chance(50);
                if (loading) {
                    // Postincrement appears only among the load sources and predecrement only
                    // among the store targets, since MOVEM has each in that one direction.
                    static const char* const from[] = {"(%a6)+", "(%a6)", "-8(%a6)", "4(%a0,%d7.w)", "(0x9000).w"};
                    std::string src = r_.Chance(20) ? Data() + "(%pc)" : from[r_.Below(5)];
                    Line("movem" + swl + " " + src + "," + list);
                } else {
                    static const char* const to[] = {"-(%a6)", "(%a6)", "-64(%a6)", "-80(%a0,%d7.w)", "0xFF9800"};
                    Line("movem" + swl + " " + list + "," + to[r_.Below(5)]);
                }
                return;
            }
            case 31: {
                const int k = int(r_.Below(6));
                if (k == 0)
                    Line("tas " + Alterable(0));
                else if (k == 1)
                    Line("chk.w #" + Hex(r_.Below(0x8000)) + "," + Dw());
                else if (k == 2)
                    Line("andi.b #" + Hex(r_.Below(256)) + ",%ccr");
                else if (k == 3)
                    Line(r_.Chance(50) ? "move %usp,%a3" : "move %a3,%usp");
                else if (k == 4)
                    Line("move.w %sr," + Alterable(1));
                else
                    Line(std::string(r_.Chance(50) ? "ori.b" : "eori.b") + " #" + Hex(r_.Below(32)) + ",%ccr");
                return;
            }
            case 32: {
                // MOVEP has a single addressing mode, a displacement from an address register, so
                // the operand is built by hand instead of by a helper.
                const int reg = r_.Chance(50) ? 4 : Ram();
                if (r_.Chance(50))
                    Line("movep" + swl + " " + Dw() + "," + Signed(Disp(1)) + "(" + A(reg) + ")");
                else
                    Line("movep" + swl + " " + Signed(Disp(1)) + "(" + A(reg) + ")," + Dw());
                return;
            }
            case 34: {
                // A computed call into an earlier block, the target chosen at
                // run time between two of them.
                if (index_ == 0) {
                    // Block 0 has no earlier block to call, and Below must not be asked for a
                    // number under zero.
                    Line("nop");
                    return;
                }
                // Only lower-numbered blocks are drawn, so calls between blocks cannot form a
                // cycle and the nesting always ends.
                Line("lea Block" + std::to_string(r_.Below(uint32_t(index_))) + ",%a3");
                Line("btst #" + std::to_string(r_.Below(32)) + "," + D(int(r_.Below(8))));
                // Keeps the first target when the tested bit is clear; otherwise the next LEA
                // replaces it.
                Line("beq.s 2f", 2);
                Line("lea Block" + std::to_string(r_.Below(uint32_t(index_))) + ",%a3");
                Line("2:");
                Line("jsr (%a3)", 2);
                return;
            }
            case 35: {
                // An access at an edge of the map through A3: the end of work
                // RAM, where a long runs on into address 0; the start of work
                // RAM; the end of the program image; bits above 23 set. Either
                // within 8 bytes of the edge, or indexed by D7 across it, the
                // address then known only at run time. Word and long
                // displacements may be odd: those take the even address below.
                static const char* const edges[] = {"0x1000000", "0xFF0000", "ImageEnd", "0xFFFF9400"};
                const std::string edge = edges[r_.Below(4)];
                std::string at;
                if (r_.Chance(50)) {
                    Line("lea " + edge + ",%a3");
                    // From 8 bytes below the edge to 7 above it, so accesses fall on either side
                    // and a long may straddle it.
                    at = Signed(int(r_.Below(16)) - 8) + "(%a3)";
                } else {
                    // Starting 64 bytes low, the displacement leaves the address between 72 and 33
                    // bytes below the edge, and D7 carries it on from there.
                    Line("lea " + edge + "-64,%a3");
                    at = Signed(int(r_.Below(40)) - 8) + "(%a3,%d7.w)";
                }
                // A read, a write, or an instruction that reads and writes the same address.
                const int k = int(r_.Below(3));
                if (k == 0)
                    Line("move" + s + " " + at + "," + Dw());
                else if (k == 1)
                    Line("move" + s + " " + Dw() + "," + at);
                else
                    Line(r_.Chance(50) ? "addq" + s + " #3," + at : "not" + s + " " + at);
                return;
            }
            case 36: {
                // A division's shift-and-subtract loop on four distinct data
                // registers: its flags reach the starts of the loop's blocks,
                // and the last pass's reach what follows.
                int reg[4];
                for (int k = 0; k < 4; ++k) {
                    bool taken = true;
                    // Draws again until the register differs from those already picked. Seven are
                    // available for four places, so this always ends. A shared register would
                    // spoil the division, for example by counting down its own quotient.
                    while (taken) {
                        reg[k] = int(r_.Below(7));
                        taken = false;
                        for (int j = 0; j < k; ++j) taken |= reg[j] == reg[k];
                    }
                }
                const std::string counter = D(reg[0]), lo = D(reg[1]), hi = D(reg[2]), divisor = D(reg[3]);
                // DBF runs the loop once more than the counter says, so 1 to 9 gives 2 to 10
                // passes.
                Line("moveq #" + std::to_string(1 + r_.Below(9)) + "," + counter, 2);
                // The inner sequences number their labels from 2 upwards. Label 1 belongs to the
                // block's own branch, and another "1:" in between would catch its "1f" too early.
                Line("3:", 0);
                // Doubles the 64-bit value hi:lo. The ADD puts the top bit of lo into X, and the
                // ADDX shifts it into hi.
                Line("add.l " + lo + "," + lo, 2);
                Line("addx.l " + hi + "," + hi, 2);
                // A carry out of hi means the remainder has outgrown 32 bits and surely exceeds
                // the divisor, so the compare, which would see only the low 32 bits, is skipped.
                Line("bcs.s 4f", 2);
                Line("cmp.l " + divisor + "," + hi, 2);
                Line("bcs.s 5f", 2);
                Line("4:", 0);
                Line("sub.l " + divisor + "," + hi, 2);
                // Doubling left bit 0 of lo clear, so adding 1 records a quotient bit for this
                // pass.
                Line("addq.l #1," + lo, 2);
                Line("5:", 0);
                Line("dbf " + counter + ",3b", 4);
                return;
            }
            case 37: {
                // A call that leaves: its return point is a routine's entry (a
                // call never taken below names it), so its small callee may
                // run in place, its RTS leaving for that routine.
                Line("bsr.w 7f", 4);
                Line("6:", 0);
                Line("add.l " + Dw() + "," + Dw(), 2);
                // Jumps over the callee, which is written in line; falling into it would run its
                // RTS with no matching call.
                Line("bra.s 8f", 2);
                Line("7:", 0);
                for (uint32_t k = 1 + r_.Below(3); k > 0; --k) {
                    if (r_.Chance(50))
                        Line("addq.l #" + std::to_string(1 + r_.Below(8)) + "," + Dw(), 2);
                    else
                        Line(std::string(arith[r_.Below(4)]) + ".l " + D(int(r_.Below(8))) + "," + Dw(), 2);
                }
                Line("rts", 2);
                Line("8:", 0);
                // A7 always equals itself, so Z is set and the branch below is always taken.
                Line("cmpa.l %a7,%a7", 2);
                Line("beq.s 9f", 2);
                Line("bsr.w 6b", 4);
                Line("9:", 0);
                return;
            }
            default: {
                // The status register: a write ends the block for translated code.
                const int k = int(r_.Below(4));
                // The value keeps supervisor state and mask 7 and varies only the five flags.
                // Clearing the supervisor bit would switch A7 to the other stack pointer.
                if (k == 0)
                    Line("move.w #" + Hex(0x2700 | r_.Below(32)) + ",%sr");
                else if (k == 1) {
                    std::string src = Source(1);
                    while (src.rfind("%a", 0) == 0) src = Source(1);
                    Line("move.w " + src + ",%ccr");
                } else if (k == 2)
                    Line("trap #" + std::to_string(r_.Below(16)));
                else
                    Line("move.l %d7,%d7");
                return;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, 1 a failed write.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_random_blocks <seed> <blocks> <out.s>\n");
        return 2;
    }
    // Base 0 accepts decimal, 0x and octal seeds, while the header line repeats the argument as it
    // was typed.
    const uint64_t seed = std::strtoull(argv[1], nullptr, 0);
    const int blocks = std::atoi(argv[2]);
    std::string text;
    text += "| Written by make_random_blocks, seed " + std::string(argv[1]) + ".\n        .text\n";
    // The first two vectors are the reset stack pointer and program counter. The other 254 of the
    // table's 256 all lead to Fault, so an unexpected exception stops at a known address.
    text += "        .long   " + Hex(random_blocks::kStack) + ", Driver\n";
    text += "        .rept   254\n        .long   Fault\n        .endr\n";
    // .org can only move forward, so the sentinel, the fault stop, the driver and the data list
    // must be written in ascending order of their addresses.
    text += "        .org    " + Hex(random_blocks::kSentinel) + "\nSentinel:\n        stop    #0x2700\n";
    text += "        .org    " + Hex(random_blocks::kFault) + "\nFault:\n        stop    #0x2700\n";
    text += "        .org    " + Hex(random_blocks::kDriver) + "\nDriver:\n";
    for (int i = 0; i < blocks; ++i) text += "        jsr     (Block" + std::to_string(i) + ").l\n";
    text += "        stop    #0x2700\n";
    // A table of pointers at a fixed address, in block order. It makes the data tables reachable
    // although their own addresses depend on the code lengths before them.
    text += "        .org    " + Hex(random_blocks::kDataList) + "\n";
    for (int i = 0; i < blocks; ++i) text += "        .long   Data" + std::to_string(i) + "\n";
    for (int i = 0; i < blocks; ++i) {
        // Each block has a generator of its own, seeded from the seed and its index: seed 1, block
        // 2 gives 1000005. Asking for more blocks therefore leaves the earlier ones as they were.
        Random r(seed * 1000003u + uint64_t(i));
        text += "Data" + std::to_string(i) + ":\n        .word   ";
        for (uint32_t k = 0; k < random_blocks::kDataBytes / 2; ++k)
            text += Hex(uint32_t(r.Next() & 0xFFFF)) + (k + 1 < random_blocks::kDataBytes / 2 ? "," : "\n");
        // The code follows its table directly, which keeps the table within reach of the
        // PC-relative operands.
        text += BlockWriter(r, i).Write();
    }
    // Marks the first address after the image, one of the edges that blocks probe through A3.
    text += "ImageEnd:\n";
    FILE* f = std::fopen(argv[3], "wb");
    // The result of fclose counts as well, because buffered text may reach the disk only then, and
    // a full disk would otherwise pass unnoticed.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_random_blocks: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
