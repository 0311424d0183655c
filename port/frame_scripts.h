#pragma once
// The small scripts of the command line that act frame by frame: scripted
// keys (--keys TICK:KEY,...), made-up players (--auto), pokes (--poke A=B,...),
// the work-RAM trace (--trace LOW-HIGH:FILE) and the memory dump (--dump-ram).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/machine/machine.h"

namespace port {

// Calls act(key) for each entry of the --keys list whose tick equals `tick`;
// key is the text after the ':' up to the next ',' (possibly empty).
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

// The --trace file: opened at the first frame that can, then work-RAM bytes
// LOW..HIGH appended after every frame. Stays open to the end of the process.
class WorkRamTrace {
public:
    ~WorkRamTrace();
    void Append(const quillmar::Machine& machine, const std::string& option);

private:
    std::FILE* file_ = nullptr;
    uint16_t low_ = 0;
    uint16_t high_ = 0;
    bool reported_ = false;
};

// FILE = work RAM, FILE.video, FILE.objects, FILE.regs (70 little-endian words).
void DumpRam(const quillmar::Machine& machine, const std::string& path);

template <typename Act>
void ForEachKeyAt(const std::string& keys, uint64_t tick, Act&& act) {
    size_t at = 0;
    while (at < keys.size()) {
        const size_t colon = keys.find(':', at);
        if (colon == std::string::npos) return;
        const size_t comma = keys.find(',', colon);
        if (LeadingDecimal(std::string_view(keys).substr(at)) == tick && colon + 1 < keys.size())
            act(std::string_view(keys).substr(colon + 1, comma == std::string::npos ? std::string::npos : comma - colon - 1));
        if (comma == std::string::npos) return;
        at = comma + 1;
    }
}

}  // namespace port
