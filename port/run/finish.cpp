#include <cstdio>

#include "port/run/eeprom_file.h"
#include "port/run/entries_file.h"
#include "port/run/port.h"
#include "port/settings/settings_file.h"

namespace port {

void Port::EndRunFailed() {
    failed = 1;
    quit = 1;
}

bool Port::Finish() {
    bool ok = true;
    auto said = [&](bool written, const std::string& error) {
        if (written) return;
        std::fprintf(stderr, "%s\n", error.c_str());
        ok = false;
    };
    std::string error;
    if (hashLog.IsOpen()) said(hashLog.Commit(&error), error);
    if (trace.IsOpen()) said(trace.Finish(error), error);
    if (soundDump.IsOpen()) said(soundDump.Finish(kBoardSampleRate, error), error);
    if (!options.record.empty() && !WriteMovie(options.record, recorded)) ok = false;
    // An EEPROM the game never stored to leaves its file as it was; so does one
    // whose file could not be read at start, since the player's contents in it
    // never reached the board.
    if (!options.eeprom.empty() && machine && machine->eeprom.dirty) {
        if (eepromUnread) {
            std::fprintf(stderr, "%s could not be read at start; the settings memory was not written over it\n",
                         options.eeprom.c_str());
            ok = false;
        } else if (!SaveEepromFile(options.eeprom, machine->eeprom)) {
            ok = false;
        }
    }
    if (!options.recordEntries.empty() && machine) {
        if (!MergeEntries(options.recordEntries, machine->m68k.entries, 6)) ok = false;
        const std::vector<uint32_t> z80(machine->z80.entries.begin(), machine->z80.entries.end());
        if (!MergeEntries(options.recordEntries + ".z80", z80, 4)) ok = false;
    }
    // A script's change of a feature that never reached the settings file was
    // said when it failed; a window's player saw it in the menu and played on.
    if (options.headless && SettingsWriteFailed()) ok = false;
    if (!ok) failed = 1;
    return !failed;
}

}  // namespace port
