#pragma once
// The small scripts of the command line that act frame by frame: scripted
// keys (--keys TICK:KEY,...), made-up players (--auto), pokes (--poke A=B,...),
// the work-RAM trace (--trace LOW-HIGH:FILE) and the memory dump (--dump-ram).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/output_file.h"
#include "core/machine/machine.h"

namespace port {

// Calls act(tick, key) for each entry "TICK:KEY" of the --keys list, in
// order: tick is TICK's leading number, key the text after the ':' up to the
// next ',' (possibly empty). An entry without a ':' ends the list, and so
// does a ':' that ends it.
template <typename Act>
void ForEachKey(const std::string& keys, Act&& act);

// Calls act(key) for each entry of the --keys list whose tick equals `tick`.
template <typename Act>
void ForEachKeyAt(const std::string& keys, uint64_t tick, Act&& act);

// True when the --keys list has an entry for a tick after `tick`.
bool HasKeyAfter(const std::string& keys, uint64_t tick);

// The leading decimal number of text (0 when none), wrapping at 64 bits.
uint64_t LeadingDecimal(std::string_view text);

// One step of the made-up players: words[0..players-1] (at most 4) change now
// and then; state is the xorshift64 generator's.
void AdvanceAutoPlayers(uint64_t& state, uint16_t (&words)[4], int32_t players);

// Writes the low byte of each B at work-RAM address A (hex, low 16 bits).
void ApplyPokes(quillmar::Machine& machine, const std::string& pokes);

// The --trace file (LOW-HIGH:FILE): opened before the first frame, work-RAM
// bytes LOW..HIGH appended after every frame, and put in place at the end of
// the run, so a reader never sees part of a frame.
class WorkRamTrace {
public:
    // False with a message when the file cannot be written.
    bool Open(const std::string& option, std::string& error);
    // False once the file cannot take a frame.
    bool Append(const quillmar::Machine& machine);
    // False with a message when the file could not be written whole.
    bool Finish(std::string& error);
    bool IsOpen() const { return file_.IsOpen(); }
    std::string Error() const { return file_.Error(); }
    void Abandon() { file_.Abandon(); }

private:
    quillmar::OutputFile file_;
    uint16_t low_ = 0;
    uint16_t high_ = 0;
};

// The --shot-every picture after frame: the prefix, six digits or more, ".png".
std::string ShotName(const std::string& prefix, uint64_t frame);

// FILE = work RAM, FILE.video, FILE.objects, FILE.regs (70 little-endian words);
// the four names, in that order.
std::vector<std::string> RamDumpFiles(const std::string& path);
// Writes them; false after "cannot write <file>" on standard error for any
// that could not be written.
bool DumpRam(const quillmar::Machine& machine, const std::string& path);

template <typename Act>
void ForEachKey(const std::string& keys, Act&& act) {
    const std::string_view list(keys);
    size_t at = 0;
    while (at < list.size()) {
        const size_t colon = list.find(':', at);
        if (colon == std::string::npos || colon + 1 == list.size()) return;
        const size_t comma = list.find(',', colon);
        act(LeadingDecimal(list.substr(at)),
            list.substr(colon + 1, comma == std::string::npos ? std::string::npos : comma - colon - 1));
        if (comma == std::string::npos) return;
        at = comma + 1;
    }
}

template <typename Act>
void ForEachKeyAt(const std::string& keys, uint64_t tick, Act&& act) {
    ForEachKey(keys, [&](uint64_t at, std::string_view key) {
        if (at == tick) act(key);
    });
}

}  // namespace port
