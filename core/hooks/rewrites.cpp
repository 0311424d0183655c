/*
 * Keeps native code that stands in for 68000 code and runs it when the run loop reaches its
 * address. Registration puts an entry in a list and its number in a byte map indexed by half the
 * address, so TryRewrite finds it without a search. Hooks are called as soon as they are found;
 * rewrites must first pass the mode, wait-state, skip-list and precondition tests, then run
 * directly or through CheckRewrite. The check's counts gather in the registry's entries, where
 * ReportRewrites reads them.
 */
#include "core/hooks/rewrites.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/env.h"
#include "core/base/fatal.h"
#include "core/blocks/block_table.h"
#include "core/m68k/m68k_access.h"
#include "generated/translation_tables.h"

namespace quillmar {

namespace {

constexpr size_t kMaxEntries = 255;  // the index map holds entry index + 1 in a byte
constexpr uint32_t kRtsCycles = 16;

// ",a,b," from QUILLMAR_SKIP_REWRITES=a,b, read once.
const std::string& SkipList() {
    static const std::string list = [] {
        const char* value = EnvValue("QUILLMAR_SKIP_REWRITES");
        return "," + std::string(value ? value : "") + ",";
    }();
    return list;
}

// Names match whole: "a" skips the entry a, not ab.
bool Skipped(const char* name) {
    const std::string& list = SkipList();
    if (list.size() <= 2) return false;
    const size_t length = std::strlen(name);
    // Each pass tests the name against the text after one comma. In ",a,b," the name b matches at
    // the second comma: one character agrees and a comma follows it. The closing comma ends the
    // loop, since nothing comes after it.
    for (size_t comma = list.find(','); comma + 1 < list.size(); comma = list.find(',', comma + 1)) {
        if (list.compare(comma + 1, length, name) == 0 && comma + 1 + length < list.size() &&
            list[comma + 1 + length] == ',') {
            return true;
        }
    }
    return false;
}

// Storing the size after push_back gives the first entry the number 1 and leaves 0 for no entry;
// the limit of 255 keeps the byte from wrapping. An entry at 0x1234 uses slot 0x91A. A second
// entry at the same address takes over the slot, and the first stays in the list but is no longer
// reached.
void Register(const Rewrite& entry) {
    auto& registry = RewriteRegistry::Instance();
    if (registry.entries.size() >= kMaxEntries) FatalError("too many hooks and rewrites (at most 255)");
    if (entry.address & 1) FatalError("a hook or rewrite must be at an even address");
    uint32_t slot = (entry.address & 0xFFFFFF) / 2;
    if (registry.indexByPc.size() <= slot) registry.indexByPc.resize(slot + 1, 0);
    registry.entries.push_back(entry);
    registry.indexByPc[slot] = uint8_t(registry.entries.size());
}

[[noreturn]] void FailHookWithoutProgress(const Rewrite& entry) {
    char line[192];
    std::snprintf(line, sizeof line,
                  "the hook %s at %06X handled the instruction there but neither moved the PC nor charged a cycle",
                  entry.name, entry.address & 0xFFFFFF);
    FatalError(line);
}

}  // namespace

RewriteRegistry& RewriteRegistry::Instance() {
    static RewriteRegistry registry;
    return registry;
}

RewriteModule& RewriteModule::Instance() {
    static RewriteModule module;
    return module;
}

void RegisterHook(uint32_t address, const char* name, HookFunction hook) {
    Rewrite entry;
    entry.address = address;
    entry.name = name;
    entry.hook = hook;
    Register(entry);
}

void RegisterRewrite(const Rewrite& entry) { Register(entry); }

void SetRewriteMode(bool check, bool noRewrites) {
    auto& module = RewriteModule::Instance();
    module.checkRewrites = check;
    module.noRewrites = noRewrites;
}

void SetRewritePermission(RewritePermission allowed) { RewriteModule::Instance().rewriteAllowed = allowed; }

bool HooksValidated() { return RewriteModule::Instance().hooksValidated; }

void ValidateHooks() {
    // Set before the early return, so an empty registry counts as validated too.
    RewriteModule::Instance().hooksValidated = true;
    const auto& registry = RewriteRegistry::Instance();
    if (registry.entries.empty()) return;
    const auto& known = ActiveTranslation().hookAddresses;
    const BlockTable& table = BlockTable::Instance();
    for (const Rewrite& entry : registry.entries) {
        bool listed = false;
        for (uint64_t i = 0; i < known.count && !listed; ++i) listed = known.rows[i] == entry.address;
        if (listed) continue;
        char line[192];
        // Tested before IsInside, which also holds where a block starts and would give the other
        // message.
        if (table.RoutineAt(entry.address) != nullptr) {
            std::snprintf(line, sizeof line,
                          "the hook %s at %06X was added after the game's code was translated: run make again",
                          entry.name, entry.address);
            FatalError(line);
        }
        if (table.IsInside(entry.address)) {
            std::snprintf(line, sizeof line, "the hook %s is at %06X, which is not where a block starts", entry.name,
                          entry.address);
            FatalError(line);
        }
    }
}

void ReturnFromSubroutine(M68KContext& cpu) {
    cpu.pc = cpu.PopLong() & kPcMask;
    cpu.cycles += kRtsCycles;
}

bool TryRewrite(M68KContext& cpu, uint32_t pc) {
    auto& registry = RewriteRegistry::Instance();
    auto& module = RewriteModule::Instance();
    if ((pc & 1) || pc / 2 >= registry.indexByPc.size()) return false;
    uint8_t index = registry.indexByPc[pc / 2];
    // While the check interprets the game's subroutine nothing is handled here, so the result it
    // compares against comes from the game's code alone.
    if (index == 0 || module.gameCodeDepth > 0) return false;
    Rewrite& entry = registry.entries[index - 1];

    if (entry.rewrite == nullptr) {
        if (entry.hook == nullptr) return false;
        const uint32_t pcBefore = cpu.pc;
        const uint64_t cyclesBefore = cpu.cycles;
        bool handled;
        {
            WaitStatesOff off(cpu);
            handled = entry.hook(cpu);
        }
        // Handled without moving the PC or charging a cycle, it would run again for ever.
        if (handled && cpu.pc == pcBefore && cpu.cycles == cyclesBefore) FailHookWithoutProgress(entry);
        return handled;
    }
    // Placed after the hook branch, so hooks still run when rewrites are turned off.
    if (module.noRewrites) return false;
    // Has to come before WaitStatesOff, which zeroes the setting tested here.
    if (cpu.waitStates != 0) {
        RewritePermission allowed = module.rewriteAllowed;
        if (allowed == nullptr || !allowed()) return false;
    }
    if (Skipped(entry.name)) return false;

    WaitStatesOff off(cpu);
    if (entry.precondition != nullptr && !entry.precondition(cpu)) return false;
    // The check has a single set of snapshots, so a rewrite reached from inside a checked one runs
    // directly instead of overwriting them.
    if (module.checkRewrites && module.rewriteDepth == 0) {
        CheckRewrite(cpu, entry);
        return true;
    }
    entry.rewrite(cpu);
    // An entry with cycles 0 costs 100 here plus 16 for the return, 116 in all.
    cpu.cycles += entry.cycles != 0 ? entry.cycles : kDefaultRewriteCycles;
    ReturnFromSubroutine(cpu);
    auto& wait = cpu.rewriteWait;
    if (wait.cyclesLeft != 0 && !wait.active) {
        // The run loop idles here until the wait is over; a zero deadline stops
        // any routine that would run first.
        wait.pc = cpu.pc;
        // Taken after ReturnFromSubroutine, so the wait holds the caller's PC and stack pointer.
        wait.a7 = cpu.a[7];
        wait.active = 1;
        cpu.deadline = 0;
    }
    return true;
}

bool ReportRewrites() {
    const auto& module = RewriteModule::Instance();
    bool same = true;
    for (const Rewrite& entry : RewriteRegistry::Instance().entries) {
        if (entry.rewrite == nullptr || !module.checkRewrites) continue;
        std::fprintf(stderr, "rewrite %-24s %10llu calls, %llu differed", entry.name,
                     static_cast<unsigned long long>(entry.calls), static_cast<unsigned long long>(entry.differed));
        if (entry.calls != 0) {
            // The count is cast to signed because the sum can be negative: -300 over 4 calls must
            // print -75, and an unsigned division would give a huge number.
            std::fprintf(stderr, "; cycles short by %lld to %lld, %lld on average",
                         static_cast<long long>(entry.shortfallMin), static_cast<long long>(entry.shortfallMax),
                         static_cast<long long>(entry.shortfallSum / static_cast<int64_t>(entry.calls)));
        }
        std::fputc('\n', stderr);
        if (entry.differed != 0) same = false;
    }
    return same;
}

}  // namespace quillmar
