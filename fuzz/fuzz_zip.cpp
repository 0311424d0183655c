// The zip reader over arbitrary archives: open, then extract every entry.
// The reader works on files, so each input goes through one temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/romset/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_zip_" + std::to_string(getpid()) + ".zip";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    quillmar::ZipArchive archive;
    archive.Open(path);
    std::vector<uint8_t> out;
    for (const quillmar::ZipEntry& entry : archive.entries)
        if (archive.Extract(entry, out) && out.size() != entry.size) __builtin_trap();
    return 0;
}
