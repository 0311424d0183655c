// pellast: translates a 68000 program and a Z80 sound program into C++
// routines and block tables.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/base/files.h"
#include "tools/pellast/pipeline.h"

namespace {

const char* const kUsage =
    "usage: pellast (--image FILE | --rom PATH --profile NAME) --name NAME --out DIR\n"
    "               [--entries FILE] [--z80-image FILE] [--z80-entries FILE] [--shards N]\n"
    "               [--sound-shards N] [--dump DIR]\n"
    "  --image FILE    a raw program image, used as both program and opcode image\n"
    "  --rom PATH      a ROM set folder or zip, loaded under the set profile NAME (tolvek, tolvekb)\n"
    "  --name NAME     the translation's name: files NAME_*, descriptor quillmar::kTranslation_NAME\n"
    "  --out DIR       where the sources are written\n"
    "  --entries FILE  extra routine entries, one hex address a line (as --record-entries writes them)\n"
    "  --z80-image FILE  a raw Z80 sound program (with --rom the set's own is translated); alone, only it\n"
    "  --z80-entries FILE  extra sound routine entries, one hex address a line\n"
    "  --shards N      number of routine source files (default 8)\n"
    "  --sound-shards N  number of sound routine files beside the rows' (default 1: one file for all)\n"
    "  --dump DIR      write each stage's result there as text\n";

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "pellast: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string image, rom, profile, z80Image;
    pellast::TranslateOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string shards;
        bool ok = true;
        bool badShards = false;
        if (arg == "--image")
            ok = value(image);
        else if (arg == "--rom")
            ok = value(rom);
        else if (arg == "--profile")
            ok = value(profile);
        else if (arg == "--name")
            ok = value(options.output.name);
        else if (arg == "--out")
            ok = value(options.output.directory);
        else if (arg == "--entries")
            ok = value(options.entriesPath);
        else if (arg == "--z80-image")
            ok = value(z80Image);
        else if (arg == "--z80-entries")
            ok = value(options.z80EntriesPath);
        else if (arg == "--dump")
            ok = value(options.dumpDirectory);
        else if (arg == "--shards" || arg == "--sound-shards") {
            ok = value(shards);
            char* end = nullptr;
            const long n = ok ? std::strtol(shards.c_str(), &end, 10) : 0;
            if (ok && !(end != shards.c_str() && *end == 0 && n >= 1 && n <= 100)) badShards = true;
            (arg == "--shards" ? options.output.shards : options.output.soundShards) = int(n);
        } else {
            ok = false;
        }
        if (badShards) return Fail(arg + " must be a whole number from 1 to 100, not \"" + shards + "\"", 2);
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const bool soundOnly = image.empty() && rom.empty() && !z80Image.empty();
    if ((!soundOnly && image.empty() == rom.empty()) || (!rom.empty() && profile.empty()) ||
        options.output.name.empty() || options.output.directory.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    pellast::ProgramImage program;
    std::string message;
    const bool loaded = soundOnly       ? true
                        : image.empty() ? pellast::LoadSetImage(rom, profile, program, message)
                                        : pellast::LoadRawImage(image, program, message);
    if (!loaded) return Fail(message);
    if (!image.empty() && program.opcodes.empty())
        std::fprintf(stderr, "pellast: warning: the image %s is empty; no 68000 routine is translated\n",
                     image.c_str());
    if (!z80Image.empty()) {
        if (!quillmar::ReadFile(z80Image, program.z80, &message)) return Fail(message);
        if (program.z80.size() > 0x8000) program.z80.resize(0x8000);  // the fixed ROM
    }
    return pellast::Translate(program, options) ? 0 : 1;
}
