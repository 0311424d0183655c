// Reset, interrupt acceptance and the saved state of the Z80.
#include "sound/z80/z80_context.h"

namespace quillmar {

void Z80Context::Reset() {
    for (uint8_t& reg : regs) reg = 0xFF;
    f = 0xFF;
    sp = 0xFFFF;
    pc = 0;
    i = r = 0;
    iff1 = iff2 = 0;
    halted = 0;
    im = 0;
    irqLine = 0;
    eiDelay = 0;
    depth = 0;
}

uint32_t Z80Context::AcceptInterrupt() {
    r = uint8_t(r + 1);
    irqLine = 0;
    iff1 = iff2 = 0;
    halted = 0;
    Push(pc);
    if (im == 2) {
        pc = Read16(uint16_t(i << 8 | 0xFF));
        return 19;
    }
    // IM 0 on this board reads 0xFF from the bus, that is RST 38h: the same as IM 1.
    pc = 0x0038;
    return 13;
}

void Z80Context::Serialize(StateStream& s) {
    s.Tag(kZ80SectionTag);
    s.Transfer(regs, sizeof regs);
    s.Value(f);
    s.Transfer(altRegs, sizeof altRegs);
    s.Value(altF);
    s.Value(ix);
    s.Value(iy);
    s.Value(sp);
    s.Value(pc);
    s.Value(i);
    s.Value(r);
    s.Flag(iff1);
    s.Flag(iff2);
    s.Flag(halted);
    s.Value(im);
    s.Flag(irqLine);
    s.Flag(eiDelay);
    s.Value(cycles);
}

}  // namespace quillmar
