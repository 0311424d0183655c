#pragma once
// What the test buses of translated code share: a program image and a separate
// opcode image from address 0 (they may differ, so that a read from the wrong
// space shows), work RAM at 0xFF0000 shared with the context, and an interrupt
// acknowledge that clears the pending level. The rest of the address space is
// each bus's own.
#include <cstdint>
#include <vector>

#include "core/m68k/m68k_context.h"

namespace translate_test {

class ImageBus : public quillmar::M68KBus {
public:
    std::vector<uint8_t> program;  // data space below its size
    std::vector<uint8_t> opcodes;  // program space below its size
    std::vector<uint8_t> work = std::vector<uint8_t>(0x10000, 0);
    quillmar::M68KContext* cpu = nullptr;

    // Points the context at this bus and its memories; registers are the caller's.
    void PointAt(quillmar::M68KContext& c) {
        cpu = &c;
        c.bus = this;
        c.workRam = work.data();
        c.programRom = program.data();
        c.opcodes = opcodes.data();
        c.programSize = uint32_t(program.size());
    }

    void AcknowledgeInterrupt(uint8_t) override { cpu->pendingLevel = 0; }

protected:
    static bool InWork(uint32_t a) { return a >= 0xFF0000; }
    uint8_t WorkByte(uint32_t a) const { return work[a & 0xFFFF]; }
    uint16_t WorkWord(uint32_t a) const { return uint16_t(work[a & 0xFFFF] << 8 | work[(a + 1) & 0xFFFF]); }
    void PutWorkByte(uint32_t a, uint8_t v) { work[a & 0xFFFF] = v; }
    void PutWorkWord(uint32_t a, uint16_t v) {
        work[a & 0xFFFF] = uint8_t(v >> 8);
        work[(a + 1) & 0xFFFF] = uint8_t(v);
    }
};

}  // namespace translate_test
