/*
 * Keeps frame pacing in one deadline that the caller owns and passes in.
 */
#include "port/window/frame_throttle.h"

namespace port {

uint64_t NextFrameWait(uint64_t& deadline, uint64_t now) {
    deadline += kFrameNs;
    if (now < deadline) return deadline - now;
    // The return above ensures now >= deadline, so this unsigned difference cannot wrap.
    if (now - deadline > kGiveUpNs) deadline = now;
    return 0;
}

}  // namespace port
