#pragma once
// Stage 1: decoding. The length of an instruction is what the interpreter
// fetches for it: the decoder runs the interpreter's own handler from its
// decode table on a scratch context over the image and counts the words. The
// kind (what the instruction does to the flow of control) and whether the
// processor defines it at all come from the instruction descriptions
// (core/m68k/instruction_set.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/pellast/program_image.h"

namespace pellast {

enum class Kind : uint8_t {
    Plain,  // goes on to the next instruction
    Bcc,    // conditional branch, codes 2-15
    Bra,
    Bsr,
    Dbcc,
    Scc,
    Jmp,  // to an effective address; constant or computed
    Jsr,
    Rts,
    Rte,
    Rtr,
    Trap,
    SrWrite,  // MOVE to SR, ANDI/ORI/EORI #imm to SR
    Stop,
    NotRun,  // encodings the processor does not define: their exception at once
};

const char* KindName(Kind kind);

struct Instruction {
    uint32_t address = 0;
    uint16_t opcode = 0;
    uint8_t length = 0;      // in words, the opcode included
    uint16_t words[5] = {};  // the opcode, then the extension words
    Kind kind = Kind::Plain;
    uint8_t condition = 0;  // Bcc, DBcc, Scc: bits 8-11
    uint8_t eaClass = 0;    // the effective address's class (mode, or 7 + register)
    bool constantTarget = false;
    uint32_t target = 0;  // constant target of a branch, DBcc, BSR, JMP or JSR

    uint32_t Next() const { return address + 2u * length; }
    uint16_t Ext(int i) const { return words[1 + i]; }
    bool OneWord() const { return length == 1; }
};

// Decodes on demand and keeps what it decoded.
class Decoder {
public:
    explicit Decoder(const ProgramImage& image);
    ~Decoder();
    // Null when the address is odd, outside the image, or the instruction's
    // words run past its end.
    const Instruction* At(uint32_t address);
    const ProgramImage& Image() const { return image_; }

private:
    struct Sandbox;
    const ProgramImage& image_;
    std::vector<uint8_t> state_;  // per word: 0 not yet, 1 decoded, 2 undecodable
    std::vector<Instruction> decoded_;
    std::unique_ptr<Sandbox> sandbox_;
};

// One line per instruction (the decode stage's dump).
std::string DescribeInstruction(const Instruction& insn);

}  // namespace pellast
