// The zip reader over arbitrary archives: open, then extract every entry.
// The reader works on files, so each input goes through one temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/romset/zip_archive.h"

// An entry extracted whole has the size its directory states. A function of
// its own, so CI's coverage check can see that inputs reach it.
__attribute__((noinline)) void CheckStatedSize(const quillmar::ZipEntry& entry, const std::vector<uint8_t>& out) {
    if (out.size() != entry.size) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_zip_" + std::to_string(getpid()) + ".zip";
    if (!quillmar::WriteFile(path, data, size)) return 0;

    quillmar::ZipArchive archive;
    archive.Open(path);
    std::vector<uint8_t> out;
    for (const quillmar::ZipEntry& entry : archive.entries)
        if (archive.Extract(entry, out)) CheckStatedSize(entry, out);
    return 0;
}
