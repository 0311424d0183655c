#pragma once
// The whole translation of one program, stage by stage: decode, divide,
// analyse, write. main() only reads the command line.
#include <string>
#include <vector>

#include "tools/pellast/analyse.h"
#include "tools/pellast/output.h"
#include "tools/pellast/program_image.h"

namespace pellast {

struct TranslateOptions {
    OutputOptions output;
    std::string entriesPath;     // empty: no entries file
    std::string z80EntriesPath;  // empty: no entries file for the Z80 program
    std::string dumpDirectory;   // empty: no stage dumps
};

// The routines of a program from its entries (the reset vector's address
// among them): division and analysis, as Translate makes them.
Plan PlanProgram(Decoder& decoder, const std::vector<uint32_t>& seeds);

// Translates the image; warnings and the failure's message go to stderr
// prefixed "pellast: ". True when every file was written.
bool Translate(const ProgramImage& image, const TranslateOptions& options);

}  // namespace pellast
