#include "port/eeprom_file.h"
#include "port/port.h"

namespace port {

void Port::Finish() {
    if (hashLog) {
        std::fclose(hashLog);
        hashLog = nullptr;
    }
    // An EEPROM the game never stored to leaves its file as it was.
    if (!options.eeprom.empty() && machine && machine->eeprom.dirty) SaveEepromFile(options.eeprom, machine->eeprom);
}

}  // namespace port
