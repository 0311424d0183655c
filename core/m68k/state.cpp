// The M68K section of a save state.
#include "core/base/state_stream.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

// Serves both saving and loading, so the order of the calls is the layout of the section and
// cannot change without breaking saved states.
void M68KContext::Serialize(StateStream& stream) {
    stream.Tag(SectionTag("M68K"));
    stream.Transfer(d, sizeof d);
    stream.Transfer(a, sizeof a);
    stream.Value(otherSp);
    stream.Value(pc);
    pc &= kPcMask;
    // Flag bytes and levels from a stream are checked, never trusted.
    stream.Flag(flagC);
    stream.Flag(flagV);
    stream.Flag(flagZ);
    stream.Flag(flagN);
    stream.Flag(flagX);
    stream.Flag(supervisor);
    stream.Flag(trace);
    // Goes through a local, as does the level, so a value above 7 never reaches the context.
    uint8_t mask = interruptMask;
    stream.Value(mask);
    stream.Flag(stopped);
    uint8_t level = pendingLevel;
    stream.Value(level);
    if (!stream.writing) {
        if (mask > 7 || level > 7) {
            // One bad value rejects both: neither field changes and the stream is marked as
            // failed.
            stream.ok = 0;
        } else {
            interruptMask = mask;
            pendingLevel = level;
        }
    }
    stream.Value(cycles);
    stream.Value(rewriteWait.cyclesLeft);
    stream.Value(rewriteWait.pc);
    stream.Value(rewriteWait.a7);
    stream.Value(rewriteWait.clearOffset);
    stream.Flag(rewriteWait.active);
}

}  // namespace quillmar
