// The zip reader over arbitrary archives: open, then extract every entry.
// The reader works on files, so each input goes through one temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/romset/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_zip_" + std::to_string(getpid()) + ".zip";
    if (!quillmar::WriteFile(path, data, size)) return 0;

    quillmar::ZipArchive archive;
    archive.Open(path);
    std::vector<uint8_t> out;
    for (const quillmar::ZipEntry& entry : archive.entries)
        if (archive.Extract(entry, out) && out.size() != entry.size) __builtin_trap();
    return 0;
}
