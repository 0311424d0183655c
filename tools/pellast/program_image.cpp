#include "tools/pellast/program_image.h"

#include <algorithm>

#include "core/base/files.h"
#include "core/romset/game_set_lists.h"
#include "core/romset/rom_loader.h"
#include "core/romset/rom_set.h"
#include "core/romset/set_profile.h"

namespace pellast {

bool ProgramImage::ResetPc(uint32_t& pc) const {
    uint16_t high = 0, low = 0;
    if (!Word(4, high) || !Word(6, low)) return false;
    pc = (uint32_t(high) << 16 | low) & 0xFFFFFF;
    return true;
}

bool LoadRawImage(const std::string& path, ProgramImage& image, std::string& message) {
    std::vector<uint8_t> bytes;
    if (!quillmar::ReadFile(path, bytes, &message)) return false;
    if (bytes.size() > 0x1000000) {
        message = path + ": larger than the 68000's 16 MB address space";
        return false;
    }
    if (bytes.size() & 1) bytes.push_back(0);  // the last word's low byte
    image.opcodes = bytes;
    image.program = std::move(bytes);
    return true;
}

bool LoadSetImage(const std::string& path, const std::string& profile, ProgramImage& image, std::string& message) {
    // The game sets' files, as their profiles list them (the profiles
    // themselves carry the translation this program writes).
    namespace sets = quillmar::game_sets;
    const sets::SetFiles* files = nullptr;
    if (profile == "tolvek") files = &sets::kTolvekFiles;
    if (profile == "tolvekb") files = &sets::kTolvekbFiles;
    if (files == nullptr) {
        message = "unknown set profile \"" + profile + "\" (tolvek or tolvekb)";
        return false;
    }
    quillmar::RomManifest manifest(files->programList, sets::kGraphics, sets::kZ80, sets::kQSound, files->keyList,
                                   files->setName, files->setName);
    manifest.cipher = quillmar::ProgramCipher::Board;
    quillmar::RomSet set;
    if (!quillmar::LoadRomSet(path, manifest, set, message)) return false;
    image.z80.assign(set.z80.begin(), set.z80.begin() + std::min<size_t>(set.z80.size(), 0x8000));
    image.opcodes = std::move(set.opcodes);
    image.program = std::move(set.program);
    if (image.opcodes.size() & 1) image.opcodes.push_back(0);
    return true;
}

}  // namespace pellast
