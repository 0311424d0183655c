#include "tools/pellast/pipeline.h"

#include <cstdio>
#include <set>

#include "core/base/files.h"
#include "tools/pellast/analyse.h"
#include "tools/pellast/decode.h"
#include "tools/pellast/divide.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/entries_file.h"
#include "tools/pellast/z80/z80_translate.h"

namespace pellast {

namespace {

void Report(const std::string& text) { std::fprintf(stderr, "pellast: %s\n", text.c_str()); }

bool Dump(const TranslateOptions& options, const char* stage, const std::string& text) {
    if (options.dumpDirectory.empty()) return true;
    std::string message;
    const std::string path = options.dumpDirectory + "/" + options.output.name + "_" + stage + ".txt";
    if (quillmar::WriteFile(path, text.data(), text.size(), &message)) return true;
    Report(message);
    return false;
}

std::string DumpDecoded(const Division& division, Decoder& decoder) {
    std::set<uint32_t> addresses;
    for (const Routine& r : division.routines) {
        for (const Block& b : r.blocks) addresses.insert(b.instructions.begin(), b.instructions.end());
    }
    std::string out;
    for (uint32_t a : addresses) out += DescribeInstruction(*decoder.At(a)) + "\n";
    return out;
}

std::string DumpPlan(const Plan& plan) {
    std::string out;
    char line[96];
    for (const PlannedRoutine& r : plan.routines) {
        std::snprintf(line, sizeof line, "routine %06X%s\n", r.entry, r.stub ? " (stub)" : "");
        out += line;
        for (const PlannedBlock& b : r.blocks) {
            std::snprintf(line, sizeof line, "  block %06X-%06X", b.start, b.end);
            out += line;
            if (b.fallsThrough) {
                std::snprintf(line, sizeof line, " falls to %06X (%s)", b.fall.target,
                              b.fall.stays ? "stays" : "leaves");
                out += line;
            }
            if (b.instructions.back().interpreted) out += " ends interpreted";
            out += '\n';
            for (const PlannedInstruction& p : b.instructions) {
                if (p.directCall) {
                    std::snprintf(line, sizeof line, "    %06X calls %06X natively\n", p.insn->address, p.callee);
                    out += line;
                }
                for (uint32_t entry : p.inlined) {
                    std::snprintf(line, sizeof line, "    %06X runs %06X in place\n", p.insn->address, entry);
                    out += line;
                }
            }
        }
    }
    return out;
}

// An entries file's text; false (reported) when it cannot be read.
bool ReadEntriesText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    std::string message;
    if (!quillmar::ReadFile(path, bytes, &message)) {
        Report(message);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void ReportWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) Report(path + ": " + w);
}

// The sound program's part: its entries file, then its stages.
bool TranslateSound(const ProgramImage& image, const TranslateOptions& options, Z80Output& z80) {
    std::vector<uint16_t> entries;
    if (!options.z80EntriesPath.empty()) {
        std::string text;
        if (!ReadEntriesText(options.z80EntriesPath, text)) return false;
        std::vector<std::string> warnings;
        entries = ParseZ80Entries(text, image.z80, warnings);
        ReportWarnings(options.z80EntriesPath, warnings);
    }
    std::string message;
    const bool ok = TranslateZ80(image.z80, entries, options.output.name, z80, message);
    if (!Dump(options, "z80_division", z80.division)) return false;
    if (!ok) Report(message);
    return ok;
}

}  // namespace

Plan PlanProgram(Decoder& decoder, const std::vector<uint32_t>& seeds) {
    const TranslatesFn translates = [](const Instruction& insn) { return Translates(insn); };
    return Analyse(Divide(decoder, seeds, translates), decoder, translates);
}

bool Translate(const ProgramImage& image, const TranslateOptions& options) {
    // The name makes every file name, the dumps' too: nothing is written under a bad one.
    const std::string refused = CheckOptions(options.output);
    if (!refused.empty()) {
        Report(refused);
        return false;
    }
    Z80Output z80;
    if (!TranslateSound(image, options, z80)) return false;
    Decoder decoder(image);
    std::vector<uint32_t> seeds;
    uint32_t reset = 0;
    if (image.opcodes.empty()) {
        // A sound program alone: no 68000 routines.
    } else if (image.ResetPc(reset) && decoder.At(reset) != nullptr) {
        seeds.push_back(reset);
    } else {
        Report("the reset vector names no instruction in the program; no routine starts there");
    }
    if (!options.entriesPath.empty()) {
        std::string text;
        if (!ReadEntriesText(options.entriesPath, text)) return false;
        std::vector<std::string> warnings;
        const std::vector<uint32_t> entries = ParseEntries(
            text, image.Size(), [&](uint32_t a) { return decoder.At(a) != nullptr; }, warnings);
        ReportWarnings(options.entriesPath, warnings);
        seeds.insert(seeds.end(), entries.begin(), entries.end());
    }

    const TranslatesFn translates = [](const Instruction& insn) { return Translates(insn); };
    const Division division = Divide(decoder, seeds, translates);
    if (!Dump(options, "decode", DumpDecoded(division, decoder))) return false;
    if (!Dump(options, "division", DumpDivision(division, decoder))) return false;
    const Plan plan = Analyse(division, decoder, translates);
    if (!Dump(options, "analysis", DumpPlan(plan))) return false;

    std::string message;
    if (!WriteTranslation(plan, z80, options.output, message)) {
        Report(message);
        return false;
    }
    return true;
}

}  // namespace pellast
