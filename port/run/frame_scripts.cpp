/*
 * Turns short option texts into inputs, memory writes and files. The number parsers move a pointer
 * along the text and stop where the digits end, which is how the callers find the separators. The
 * made-up players keep their generator state with the caller, so equal start values give equal
 * inputs. A trace is opened once, appended to after a frame and finished at the end of the run.
 */
#include "port/run/frame_scripts.h"

#include "port/run/write_or_say.h"
#include "port/settings/text_lines.h"

namespace port {

using quillmar::Machine;

// ForEachKey hands over the whole rest of its list, so the parse has to stop at the ':':
// "120:p,130:p" gives 120.
uint64_t LeadingDecimal(std::string_view text) {
    const char* p = text.data();
    uint64_t value = 0;
    ParseDecimal(p, text.data() + text.size(), value);
    return value;
}

// Looks through the whole list, since its ticks need not rise.
bool HasKeyAfter(const std::string& keys, uint64_t tick) {
    bool later = false;
    ForEachKey(keys, [&](uint64_t at, std::string_view) { later = later || at > tick; });
    return later;
}

namespace {

// none, left, right, up, down, down-left, down-right, up-left, up-right, none, right, left
constexpr uint16_t kAutoDirections[12] = {0, 2, 1, 8, 4, 6, 5, 10, 9, 0, 1, 2};

// Zero maps to zero, so the start state must be something else or the players' draws would not
// vary.
uint64_t Xorshift(uint64_t x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Hexadecimal digits at p (none: 0), as strtoul reads them, without its overflow.
uint32_t HexAt(const char*& p, const char* end) {
    uint32_t value = 0;
    ParseHex(p, end, value);
    return value;
}

}  // namespace

// The players draw in turn from one state, so another player count shifts the inputs they get.
void AdvanceAutoPlayers(uint64_t& state, uint16_t (&words)[4], int32_t players) {
    // More than four made-up players have nowhere to go: the first four play.
    const int32_t n = players < 0 ? 0 : players > 4 ? 4 : players;
    for (int32_t i = 0; i < n; ++i) {
        uint64_t x = state = Xorshift(state);
        // Seven draws in eight end here, so a word changes about once in eight calls.
        if (x & 7) continue;  // a player holds its input for a while
        x = state = Xorshift(state);
        // The AND of two shifted copies sets each bit of 0x3F0 about one time in four; the table
        // fills the low four bits with a direction.
        uint16_t word = uint16_t(((x >> 16) & (x >> 8) & 0x3F0) | kAutoDirections[x % 12]);
        // About one change in 24 adds 0x400 and one in 96 adds 0x800; the bit then stays until
        // that player's next change.
        if ((x >> 32) % 24 == 0) word |= 0x400;
        if ((x >> 40) % 96 == 0) word |= 0x800;
        words[i] = word;
    }
}

// "FF0010=1FF,20=3" writes FF at 0010 and 3 at 0020. An entry without '=' ends the list, and the
// writes before it stand.
void ApplyPokes(Machine& machine, const std::string& pokes) {
    const char* p = pokes.data();
    const char* end = p + pokes.size();
    while (p < end) {
        const uint32_t address = HexAt(p, end);
        if (p >= end || *p != '=') return;
        ++p;
        const uint32_t value = HexAt(p, end);
        machine.workRam[address & 0xFFFF] = uint8_t(value);
        if (p < end && *p == ',') ++p;
    }
}

namespace {
// The --trace option's file name: the text after its first ':'.
std::string TracePath(const std::string& option) {
    const size_t colon = option.find(':');
    return colon == std::string::npos ? option : option.substr(colon + 1);
}
}  // namespace

bool WorkRamTrace::Open(const std::string& option, std::string& error) {
    const char* p = option.data();
    const char* end = p + option.size();
    const uint32_t low = HexAt(p, end);
    const size_t dash = option.find('-');
    uint32_t high = low;
    if (dash != std::string::npos) {
        const char* q = option.data() + dash + 1;
        high = HexAt(q, end);
    }
    // The cut to 16 bits lets a full address be given: FF8000 becomes 8000.
    low_ = uint16_t(low);
    high_ = uint16_t(high);
    return file_.Open(TracePath(option), &error);
}

bool WorkRamTrace::Append(const Machine& machine) {
    // A range that ends below its start writes nothing. Otherwise both ends count: 100-1FF is 256
    // bytes a frame.
    if (high_ < low_) return file_.IsOpen();
    return file_.Write(machine.workRam.data() + low_, size_t(high_ - low_) + 1);
}

bool WorkRamTrace::Finish(std::string& error) { return file_.Commit(&error); }

std::string ShotName(const std::string& prefix, uint64_t frame) {
    char number[32];
    std::snprintf(number, sizeof number, "%06llu.png", static_cast<unsigned long long>(frame));
    return prefix + number;
}

std::vector<std::string> RamDumpFiles(const std::string& path) {
    return {path, path + ".video", path + ".objects", path + ".regs"};
}

bool DumpRam(const Machine& machine, const std::string& path) {
    const std::vector<std::string> files = RamDumpFiles(path);
    bool ok = true;
    auto write = [&](const std::string& name, const void* data, size_t size) {
        // The write stands before "&& ok" so that one failed file does not keep the others from
        // being written.
        ok = WriteFileOrSay(name, data, size) && ok;
    };
    write(files[0], machine.workRam.data(), machine.workRam.size());
    write(files[1], machine.videoRam.data(), machine.videoRam.size());
    write(files[2], machine.objectRam.data(), machine.objectRam.size());
    // Room for 70 words of two bytes. put does not check the bound, so the three register sets
    // must come to exactly 70 words.
    uint8_t regs[140];
    size_t at = 0;
    auto put = [&](uint16_t v) {
        regs[at++] = uint8_t(v);
        regs[at++] = uint8_t(v >> 8);
    };
    for (uint16_t r : machine.regsA) put(r);
    for (uint16_t r : machine.regsB) put(r);
    for (uint16_t r : machine.outputRegs) put(r);
    write(files[3], regs, sizeof regs);
    return ok;
}

}  // namespace port
