#pragma once
// The 68000's view of the board. The Machine implements it; tests supply their
// own. Callers pass 24-bit addresses, even for word accesses, and make their own
// wait charges: the bus charges nothing.
#include <cstdint>

namespace quillmar {

class M68KBus {
public:
    virtual ~M68KBus() = default;
    virtual uint8_t Read8(uint32_t address) = 0;
    virtual uint16_t Read16(uint32_t address) = 0;
    virtual void Write8(uint32_t address, uint8_t value) = 0;
    virtual void Write16(uint32_t address, uint16_t value) = 0;
    // A word of program space (opcodes and PC-relative operands).
    virtual uint16_t Fetch16(uint32_t address) = 0;
    // The processor took an interrupt; the level is passed but not needed.
    virtual void AcknowledgeInterrupt(uint8_t level) = 0;
};

}  // namespace quillmar
