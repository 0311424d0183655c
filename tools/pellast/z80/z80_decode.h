#pragma once
// Z80 stage 1: instructions of the sound program. Each is decoded once from
// the image: its bytes and length, what it does to control flow, and whether
// the code generator translates it (the rest is left to the interpreter: the
// block ends before it). T-states come from the interpreter itself (timing).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pellast {

// The sound program's fixed ROM: at most 32 KB is read.
inline constexpr uint32_t kZ80ImageLimit = 0x8000;

enum class Z80Flow : uint8_t {
    Straight,    // on to the next instruction
    Jump,        // JP nn, JR e: always to target
    Branch,      // JP cc, JR cc, DJNZ: to target or on
    Call,        // CALL nn: to target, back to the next instruction
    CondCall,    // CALL cc,nn
    Return,      // RET
    CondReturn,  // RET cc
    Computed,    // JP (HL), (IX), (IY)
    EnableInts,  // EI: the next instruction runs in the interpreter
    Repeat,      // LDIR, LDDR: one pass a step, the block's own start
};

// Instruction groups by their opcode prefix.
enum class Z80Group : uint8_t { Main, CB, ED, IndexCB };

struct Z80Instruction {
    uint16_t address = 0;
    uint8_t length = 0;
    uint8_t bytes[8] = {};  // as fetched; prefix chains are left untranslated
    Z80Group group = Z80Group::Main;
    int index = 0;            // 0 HL, 1 IX, 2 IY
    uint8_t op = 0;           // the opcode within its group
    int8_t displacement = 0;  // of (IX+d), (IY+d)
    uint16_t immediate = 0;   // n or nn
    Z80Flow flow = Z80Flow::Straight;
    uint16_t target = 0;  // of a jump, branch or call
    int condition = -1;   // 0-7 (NZ Z NC C PO PE P M), 8 for DJNZ
    bool translated = false;
    uint8_t refreshes = 1;     // R increments: one per opcode fetch
    uint32_t cycles = 0;       // T-states not taken (or the only figure)
    uint32_t cyclesTaken = 0;  // T-states of a taken branch, call or return, or a repeated pass
};

class Z80Decoder {
public:
    explicit Z80Decoder(std::vector<uint8_t> image);

    // The instruction at an address, or null when it does not fit in the image.
    const Z80Instruction* At(uint32_t address);
    uint32_t Size() const { return uint32_t(image_.size()); }
    const std::vector<uint8_t>& Image() const { return image_; }

private:
    std::vector<uint8_t> image_;
    std::map<uint32_t, Z80Instruction> cache_;
};

// "0123 LD A,(IX+5)" style text for dumps: address, bytes and the group's
// opcode, enough for a person to find the instruction.
std::string DescribeZ80(const Z80Instruction& insn);

// Fills cycles and cyclesTaken by running the instruction in the interpreter.
void MeasureZ80Timing(Z80Instruction& insn);

}  // namespace pellast
