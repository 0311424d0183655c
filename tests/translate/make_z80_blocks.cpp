// Writes a Z80 program of seeded random blocks and its entries file:
//   make_z80_blocks <image.bin> <entries.txt>
// Each block starts at an entry, runs a random mix of the instruction forms
// (those the translator handles and a few it leaves to the interpreter), with
// forward branches, short DJNZ loops, calls of shared subroutines, early
// conditional returns and block moves, and ends with JP 0, a HALT. Every
// instruction that writes memory loads its pointer in the same step, inside
// RAM (0x8000-0xEFFF), so no block can overwrite the stack it returns on.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kImageSize = 0x8000;
constexpr uint32_t kFirstBlock = 0x0100;
constexpr uint32_t kBlockRoom = 48;  // the longest a block can get
constexpr uint32_t kSeed = 20260104;
constexpr int kBlocks = 1100;

// Shared subroutines (see the layout in main).
constexpr uint16_t kSubroutines[] = {0x0040, 0x0043, 0x004C, 0x0052};

class Gen {
public:
    explicit Gen(uint32_t seed) : random_(seed) {}

    int Pick(int n) { return int(random_() % uint32_t(n)); }
    uint8_t Byte() { return uint8_t(random_()); }
    uint16_t Ram() { return uint16_t(0x8100 + Pick(0x6D00)); }
    int Reg() {
        static const int kRegs[] = {0, 1, 2, 3, 4, 5, 7};
        return kRegs[Pick(7)];
    }

    void Word(Bytes& out, uint16_t w) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }

    // One step that never moves the PC away: appended to out.
    void Simple(Bytes& out) {
        switch (Pick(30)) {
            case 0: out.insert(out.end(), {uint8_t(0x06 | Reg() << 3), Byte()}); return;    // LD r,n
            case 1: out.push_back(uint8_t(0x40 | Reg() << 3 | Reg())); return;              // LD r,r'
            case 2: out.push_back(uint8_t(0x80 | Pick(8) << 3 | Reg())); return;            // ALU r
            case 3: out.insert(out.end(), {uint8_t(0xC6 | Pick(8) << 3), Byte()}); return;  // ALU n
            case 4: out.push_back(uint8_t(0x04 | Reg() << 3 | Pick(2))); return;            // INC/DEC r
            case 5: out.push_back(uint8_t(0x03 | Pick(3) << 4 | Pick(2) << 3)); return;     // INC/DEC rr
            case 6: out.push_back(uint8_t(0x09 | Pick(4) << 4)); return;                    // ADD HL,rr
            case 7:
                out.insert(out.end(), {0xED, uint8_t(0x42 | Pick(4) << 4 | Pick(2) << 3)});
                return;                                                                          // SBC/ADC HL,rr
            case 8: out.push_back(uint8_t(0x07 | Pick(4) << 3)); return;                         // RLCA RRCA RLA RRA
            case 9: out.insert(out.end(), {0xCB, uint8_t((Pick(256) & 0xF8) | Reg())}); return;  // CB on a register
            case 10: {                                                                           // LD rr,nn
                const int p = Pick(3);
                out.push_back(uint8_t(0x01 | p << 4));
                Word(out, p == 2 ? Ram() : uint16_t(random_()));
                return;
            }
            case 11: {  // memory read through HL, or an ALU operation with it
                out.push_back(0x21);
                Word(out, uint16_t(random_()));
                out.push_back(Pick(2) ? uint8_t(0x46 | Reg() << 3) : uint8_t(0x86 | Pick(8) << 3));
                return;
            }
            case 12: {  // LD (HL),r / LD (HL),n / INC (HL) / DEC (HL) / CB (HL)
                out.push_back(0x21);
                Word(out, Ram());
                switch (Pick(5)) {
                    case 0: out.push_back(uint8_t(0x70 | Reg())); return;
                    case 1: out.insert(out.end(), {0x36, Byte()}); return;
                    case 2: out.push_back(uint8_t(0x34 | Pick(2))); return;
                    default: out.insert(out.end(), {0xCB, uint8_t((Pick(256) & 0xF8) | 6)}); return;
                }
            }
            case 13: {  // through BC or DE
                const int p = Pick(2);
                out.push_back(uint8_t(0x01 | p << 4));
                Word(out, Ram());
                out.push_back(uint8_t(0x02 | p << 4 | Pick(2) << 3));  // LD (rr),A or LD A,(rr)
                return;
            }
            case 14: {  // LD (nn),A / LD A,(nn) / LD (nn),HL / LD HL,(nn)
                static const uint8_t kOps[] = {0x32, 0x3A, 0x22, 0x2A};
                out.push_back(kOps[Pick(4)]);
                Word(out, Ram());
                return;
            }
            case 15: {  // ED LD (nn),rr / LD rr,(nn)
                out.insert(out.end(), {0xED, uint8_t(0x43 | Pick(3) << 4 | Pick(2) << 3)});
                Word(out, Ram());
                return;
            }
            case 16: {  // indexed loads, stores and arithmetic
                const uint8_t prefix = Pick(2) ? 0xDD : 0xFD;
                out.push_back(prefix);
                out.push_back(0x21);
                Word(out, Ram());
                out.push_back(prefix);
                const uint8_t d = Byte();
                switch (Pick(6)) {
                    case 0: out.insert(out.end(), {uint8_t(0x46 | Reg() << 3), d}); return;    // LD r,(IX+d)
                    case 1: out.insert(out.end(), {uint8_t(0x70 | Reg()), d}); return;         // LD (IX+d),r
                    case 2: out.insert(out.end(), {0x36, d, Byte()}); return;                  // LD (IX+d),n
                    case 3: out.insert(out.end(), {uint8_t(0x86 | Pick(8) << 3), d}); return;  // ALU (IX+d)
                    case 4: out.insert(out.end(), {uint8_t(0x34 | Pick(2)), d}); return;       // INC/DEC (IX+d)
                    default: out.insert(out.end(), {0xCB, d, Byte()}); return;                 // DD CB d op
                }
            }
            case 17: {  // the index registers' halves and 16-bit forms
                const uint8_t prefix = Pick(2) ? 0xDD : 0xFD;
                static const uint8_t kOps[] = {0x24, 0x25, 0x2C, 0x2D, 0x44, 0x4D, 0x60, 0x6F, 0x84,
                                               0x95, 0xA5, 0xBC, 0x23, 0x2B, 0x09, 0x29, 0xE5};
                const uint8_t op = kOps[Pick(17)];
                out.insert(out.end(), {prefix, op});
                if (op == 0xE5) out.insert(out.end(), {prefix, 0xE1});  // PUSH then POP
                return;
            }
            case 18: out.push_back(0xEB); return;                   // EX DE,HL
            case 19: out.push_back(Pick(2) ? 0xD9 : 0x08); return;  // EXX, EX AF,AF'
            case 20: {                                              // PUSH, then POP into any pair
                out.push_back(uint8_t(0xC5 | Pick(4) << 4));
                Simple(out);
                out.push_back(uint8_t(0xC1 | Pick(4) << 4));
                return;
            }
            case 21: out.insert(out.end(), {0xED, 0x44}); return;  // NEG
            case 22: {                                             // LDI, LDD, LDIR, LDDR
                out.push_back(0x21);
                Word(out, Ram());
                out.push_back(0x11);
                Word(out, Ram());
                out.push_back(0x01);
                Word(out, uint16_t(1 + Pick(8)));
                static const uint8_t kOps[] = {0xA0, 0xA8, 0xB0, 0xB8};
                out.insert(out.end(), {0xED, kOps[Pick(4)]});
                return;
            }
            case 23: {  // left to the interpreter: DAA CPL SCF CCF, LD A,R, LD A,I, IN, OUT, CPI
                static const Bytes kForms[] = {{0x27},       {0x2F},       {0x37},       {0x3F},       {0xED, 0x5F},
                                               {0xED, 0x57}, {0xDB, 0x12}, {0xD3, 0x34}, {0xED, 0xA1}, {0xED, 0x78}};
                const Bytes& form = kForms[Pick(10)];
                out.insert(out.end(), form.begin(), form.end());
                return;
            }
            case 24: {  // RLD, RRD on RAM
                out.push_back(0x21);
                Word(out, Ram());
                out.insert(out.end(), {0xED, uint8_t(Pick(2) ? 0x67 : 0x6F)});
                return;
            }
            case 25: out.push_back(Pick(2) ? 0xF3 : 0xFB); return;                         // DI, EI
            case 26: out.insert(out.end(), {0xED, uint8_t(0x46 | Pick(4) << 3)}); return;  // IM
            case 27:  // EX (SP),HL, an ALU step that keeps HL, EX (SP),HL
                out.insert(out.end(), {0xE3, uint8_t(0xC6 | Pick(8) << 3), Byte(), 0xE3});
                return;
            case 28: out.push_back(0x00); return;                                                  // NOP
            default: out.insert(out.end(), {0xCB, uint8_t(0x40 | Pick(8) << 3 | Reg())}); return;  // BIT b,r
        }
    }

    // One step of a block, control flow included.
    void Step(Bytes& out, uint16_t at) {
        switch (Pick(12)) {
            case 0: {  // JR cc over a step
                Bytes skipped;
                Simple(skipped);
                out.insert(out.end(), {uint8_t(0x20 | Pick(4) << 3), uint8_t(skipped.size())});
                out.insert(out.end(), skipped.begin(), skipped.end());
                return;
            }
            case 1: {  // JP cc over a step
                Bytes skipped;
                Simple(skipped);
                out.push_back(uint8_t(0xC2 | Pick(8) << 3));
                Word(out, uint16_t(at + out.size() + 2 + skipped.size()));
                out.insert(out.end(), skipped.begin(), skipped.end());
                return;
            }
            case 2: {  // a short DJNZ loop
                out.insert(out.end(), {0x06, uint8_t(1 + Pick(4))});
                Bytes body;
                Simple(body);
                while (body.size() > 40) {
                    body.clear();
                    Simple(body);
                }
                // B is the count: the body's own use of B is undone each pass.
                out.insert(out.end(), {0xC5});  // PUSH BC
                out.insert(out.end(), body.begin(), body.end());
                out.insert(out.end(), {0xC1});  // POP BC
                out.insert(out.end(), {0x10, uint8_t(-int(body.size() + 4))});
                return;
            }
            case 3: {  // CALL a subroutine, sometimes on a condition
                const uint16_t target = kSubroutines[Pick(4)];
                out.push_back(Pick(3) ? 0xCD : uint8_t(0xC4 | Pick(8) << 3));
                Word(out, target);
                return;
            }
            case 4:
                if (Pick(4) == 0) {
                    out.push_back(uint8_t(0xC0 | Pick(8) << 3));  // RET cc: back to done
                    return;
                }
                Simple(out);
                return;
            default: Simple(out); return;
        }
    }

private:
    std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_z80_blocks <image.bin> <entries.txt>\n", stderr);
        return 2;
    }
    Bytes image(kImageSize, 0x00);
    const Bytes fixed = {
        0x76, 0xC3, 0x00, 0x00,  // 0000: done: HALT; JP done
    };
    std::copy(fixed.begin(), fixed.end(), image.begin());
    const Bytes interrupt = {0xFB, 0xC9};  // 0038: EI; RET
    std::copy(interrupt.begin(), interrupt.end(), image.begin() + 0x38);
    const Bytes subroutines = {
        0x0C, 0xC9,                                                  // 0040: INC C; RET
        0x00, 0xE5, 0x21, 0x00, 0x88, 0x34, 0xE1, 0xC9, 0x00, 0x00,  // 0043: PUSH HL; LD HL,8800; INC (HL); POP HL; RET
        0x80, 0xD0, 0x14, 0xC9, 0x00, 0x00,                          // 004C: ADD A,B; RET NC; INC D; RET
        0xCD, 0x40, 0x00, 0xCD, 0x4C, 0x00, 0xC9,                    // 0052: CALL 0040; CALL 004C; RET
    };
    std::copy(subroutines.begin(), subroutines.end(), image.begin() + 0x40);

    Gen gen(kSeed);
    std::string entries;
    uint32_t at = kFirstBlock;
    int made = 0;
    for (; made < kBlocks && at + kBlockRoom + 3 <= kImageSize; ++made) {
        Bytes block;
        const int steps = 2 + gen.Pick(6);
        for (int k = 0; k < steps; ++k) {
            Bytes step;
            gen.Step(step, uint16_t(at + block.size()));
            if (block.size() + step.size() > kBlockRoom) break;
            block.insert(block.end(), step.begin(), step.end());
        }
        block.insert(block.end(), {0xC3, 0x00, 0x00});  // JP done
        std::copy(block.begin(), block.end(), image.begin() + at);
        char line[16];
        std::snprintf(line, sizeof line, "%04X\n", at);
        entries += line;
        at += uint32_t(block.size());
    }
    if (made < 1000) {
        std::fprintf(stderr, "make_z80_blocks: only %d blocks fit\n", made);
        return 1;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) return 1;
    f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(entries.data(), 1, entries.size(), f) != entries.size() || std::fclose(f) != 0) return 1;
    return 0;
}
