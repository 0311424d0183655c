/*
 * Loads and saves the board's settings memory as a file of one fixed size. That size is how both
 * directions recognise such a file: loading ignores anything else, and saving refuses to overwrite
 * it.
 */
#include "port/run/eeprom_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/base/files.h"
#include "port/run/write_or_say.h"

namespace port {

EepromLoad LoadEepromFile(const std::string& path, quillmar::Eeprom& eeprom) {
    uint64_t size = 0;
    // Sized first, so a large file of the wrong kind is never read in.
    if (!quillmar::RegularFileSize(path, size) || size != quillmar::Eeprom::kFileBytes) return EepromLoad::Ignored;
    std::vector<uint8_t> bytes;
    // The size was right, so a failure here is reported apart from Ignored.
    if (!quillmar::ReadFile(path, bytes) || !eeprom.FromFile(bytes.data(), bytes.size())) return EepromLoad::Unread;
    return EepromLoad::Taken;
}

bool SaveEepromFile(const std::string& path, const quillmar::Eeprom& eeprom) {
    uint64_t size = 0;
    std::error_code ec;
    // Links are not followed, so even a dangling one counts as existing and must pass the size
    // check.
    bool exists = std::filesystem::exists(std::filesystem::symlink_status(quillmar::PathFromUtf8(path), ec));
    if (exists && (!quillmar::RegularFileSize(path, size) || size != quillmar::Eeprom::kFileBytes)) {
        std::fprintf(stderr, "%s is not an EEPROM file; the settings memory was not written\n", path.c_str());
        return false;
    }
    uint8_t bytes[quillmar::Eeprom::kFileBytes];
    eeprom.ToFile(bytes);
    return WriteFileOrSay(path, bytes, sizeof bytes);
}

}  // namespace port
