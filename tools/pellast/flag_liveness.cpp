#include "tools/pellast/flag_liveness.h"

#include "core/m68k/instruction_set.h"

namespace pellast {

FlagUse FlagUseOf(const Instruction& i) {
    const quillmar::M68KInstruction& d = quillmar::Describe(i.opcode);
    FlagUse use;
    use.sets = d.flagsSet;
    use.reads = d.flagsRead;
    if (i.kind != Kind::Plain && i.kind != Kind::Scc) {
        use.leaves = true;
        use.reads = AllFlags;
    }
    return use;
}

void MarkLiveFlags(PlannedBlock& block) {
    uint8_t live = AllFlags;  // the block's end is a block boundary
    for (size_t i = block.instructions.size(); i-- > 0;) {
        PlannedInstruction& p = block.instructions[i];
        const FlagUse use = FlagUseOf(*p.insn);
        if (p.interpreted || use.leaves) {
            p.flagsLive = AllFlags;
            live = AllFlags;
            continue;
        }
        p.flagsLive = live;
        live = uint8_t((live & ~use.sets) | use.reads);
    }
}

}  // namespace pellast
