#pragma once
// Stage 5: the files. A translation named N is written as N_routines.h (the
// declarations), a fixed number of shards N_routines_00.cpp ... (the
// routines, in entry order), N_tables.cpp (the descriptor kTranslation_N and
// its rows), N_listing.txt and N_sound.cpp (the Z80 sound program's routines
// and rows, empty without one; with sound shards, its rows alone and its
// routines in N_sound_00.cpp ...). The same plan always gives the same bytes.
#include <string>
#include <vector>

#include "tools/pellast/analyse.h"
#include "tools/pellast/tables_check.h"
#include "tools/pellast/z80/z80_translate.h"

namespace pellast {

struct OutputOptions {
    std::string directory;
    std::string name;  // an identifier: the descriptor is quillmar::kTranslation_<name>
    int shards = 8;
    int soundShards = 1;
};

// The rows the plan's tables hold, for the check.
std::vector<TableRow> TableRows(const Plan& plan);

// Checks the options, the tables and every routine's text, then writes every
// file. False, having changed nothing in the folder, when a check fails or a
// file cannot be written (the message says which).
bool WriteTranslation(const Plan& plan, const Z80Output& z80, const OutputOptions& options, std::string& message);
// The same without a sound program.
inline bool WriteTranslation(const Plan& plan, const OutputOptions& options, std::string& message) {
    return WriteTranslation(plan, Z80Output{}, options, message);
}

// The file names a translation is written to, in the order listed above.
std::vector<std::string> OutputFiles(const OutputOptions& options);

bool ValidName(const std::string& name);
// Empty when the options can be written; else what is wrong with them.
std::string CheckOptions(const OutputOptions& options);

}  // namespace pellast
