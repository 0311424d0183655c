#pragma once
// The EEPROM file: the board's 64 settings words as 128 bytes, each word
// little-endian. It is read only when it holds exactly that, and written back
// only over such a file or where there is none, never over a file of the
// user's that is something else.
#include <string>

#include "core/machine/eeprom.h"

namespace port {

enum class EepromLoad {
    Taken,    // the file held exactly 128 bytes and they were taken
    Ignored,  // none there, or something other than an EEPROM file (SaveEepromFile tells the latter)
    Unread,   // a file of 128 bytes there that could not be read
};

// Anything but Taken leaves the EEPROM as it was.
EepromLoad LoadEepromFile(const std::string& path, quillmar::Eeprom& eeprom);

// Writes the 128 bytes. False with a line on standard error when the path
// holds something other than an EEPROM file or cannot be written.
bool SaveEepromFile(const std::string& path, const quillmar::Eeprom& eeprom);

}  // namespace port
