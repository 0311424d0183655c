#pragma once
// The Z80's view of the board. The Machine implements it; every memory and
// port access of the interpreter and of translated sound routines goes here.
#include <cstdint>

namespace quillmar {

class Z80Bus {
public:
    // Pages of 256 bytes that read, or write, exactly as plain memory: no side
    // effect, nothing else mapped there. The Z80's memory helpers reach a
    // published page without a call; a null page goes through Read or Write.
    // A bus publishes a page only while Read/Write would do the same.
    const uint8_t* readPages[256] = {};
    uint8_t* writePages[256] = {};
    // The fixed program as one array: addresses below codeEnd read as
    // code[address], exactly as Read would. Instruction bytes are read from
    // it in place; a codeEnd of 0 leaves them to the pages. The run loop takes
    // both once per run: they do not change while the Z80 runs.
    const uint8_t* code = nullptr;
    uint32_t codeEnd = 0;

    virtual ~Z80Bus() = default;
    virtual uint8_t Read(uint16_t address) = 0;
    virtual void Write(uint16_t address, uint8_t value) = 0;
    virtual uint8_t In(uint16_t port) = 0;
    virtual void Out(uint16_t port, uint8_t value) = 0;
    // Bank switching is part of the interface but nothing in the Z80 calls it.
    virtual bool IsBankSwitch(uint16_t address) = 0;
    virtual uint8_t Bank() = 0;
    virtual void SetBank(uint8_t bank) = 0;
};

}  // namespace quillmar
