#pragma once
// One CRC-32 over the board's state and picture after a frame, so that two
// runs can be compared line by line in their hash logs.
#include <cstdint>
#include <cstdio>

#include "core/base/output_file.h"
#include "core/machine/machine.h"

namespace port {

// pictureOnly: the picture alone (runs whose timing differs); withoutZ80: no
// Z80 side (driver against Z80 program). Both: the picture alone.
uint32_t FrameHash(const quillmar::Machine& machine, bool pictureOnly, bool withoutZ80);

// The hash-log line of a frame: "<frames run> <hash as 8 hex digits>\n";
// false when the log cannot take it.
bool WriteHashLine(quillmar::OutputFile& log, uint64_t frames, uint32_t hash);

}  // namespace port
