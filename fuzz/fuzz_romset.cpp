// The set loader over arbitrary zips under a small manifest (every file found
// by name, the test cipher), and the key file's reading over the raw input.
// The loader works on files, so each input goes through one temporary zip.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/romset/key_file.h"
#include "core/romset/rom_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_romset_" + std::to_string(getpid()) + ".zip";
    static const quillmar::RomManifest manifest = [] {
        quillmar::RomManifest m("p1 p2", "g1 g2 g3 g4", "z1", "q1", "k", "fz", "");
        m.cipher = quillmar::ProgramCipher::Test;
        return m;
    }();

    const std::vector<uint8_t> bytes(data, data + size);
    quillmar::RomSet keyed;
    const bool parsed = quillmar::ParseKeyFile(bytes, keyed);
    if (parsed != (size >= quillmar::kKeyFileMinSize)) __builtin_trap();

    if (!quillmar::WriteFile(path, data, size)) return 0;
    quillmar::RomSet set;
    std::string message;
    const bool loaded = quillmar::LoadRomSet(path, manifest, set, message);
    // A load says why it failed, and a loaded set has its opcodes beside its program.
    if (loaded == !message.empty()) __builtin_trap();
    if (loaded && set.opcodes.size() != set.program.size()) __builtin_trap();
    return 0;
}
