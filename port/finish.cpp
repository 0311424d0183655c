#include "port/eeprom_file.h"
#include "port/entries_file.h"
#include "port/port.h"

namespace port {

void Port::Finish() {
    if (hashLog) {
        std::fclose(hashLog);
        hashLog = nullptr;
    }
    if (!options.record.empty()) WriteMovie(options.record, recorded);
    // An EEPROM the game never stored to leaves its file as it was.
    if (!options.eeprom.empty() && machine && machine->eeprom.dirty) SaveEepromFile(options.eeprom, machine->eeprom);
    if (!options.recordEntries.empty() && machine) {
        MergeEntries(options.recordEntries, machine->m68k.entries, 6);
        const std::vector<uint32_t> z80(machine->z80.entries.begin(), machine->z80.entries.end());
        MergeEntries(options.recordEntries + ".z80", z80, 4);
    }
}

}  // namespace port
