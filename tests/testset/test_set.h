#pragma once
// The synthetic test set that the build writes to <build>/testset: a small
// 68000 program (program.s, workload.c, muldiv.s) that draws a scene, counts
// frames and runs a few jobs each frame, a Z80 sound program that the native
// driver recognises (driver_mirror.z80 with the tables of set_sound.h),
// generated graphics holding the scene's tiles
// (scene_graphics.h), samples, and a key file, loadable under TestSetProfile().
#include <string>

#include "core/romset/set_profile.h"

namespace quillmar {

// Set "tvtest", parent "tvtbase", the test cipher; CRCs of the generated files.
const SetProfile& TestSetProfile();

std::string TestSetDir();       // <build>/testset
std::string TestSetFolder();    // every file of the set, loose
std::string TestSetZip();       // every file of the set in tvtest.zip
std::string TestSetCloneZip();  // split/tvtest.zip: program and key; split/tvtbase.zip beside it: the rest
// What the loader must give back: "program" (plain, before enciphering),
// "graphics", "z80" and "qsound" regions.
std::string TestSetPlain(const std::string& region);

}  // namespace quillmar
