#include <cstdio>

#include "core/base/fatal.h"
#include "sound/driver/sound_driver.h"

// The driver's command, channel and ADPCM work is not in this build yet; a run
// that reaches it stops plainly rather than playing silence as if it worked.
namespace quillmar {

void SoundDriver::Tick() { FatalError("the native sound driver cannot run in this build"); }

void SoundDriver::Step(int32_t) { FatalError("the native sound driver cannot run in this build"); }

void SoundDriver::TakeSlotCommand() { FatalError("the native sound driver cannot run in this build"); }

void SoundDriver::PrintChannel(uint32_t) { FatalError("the native sound driver cannot run in this build"); }

}  // namespace quillmar
