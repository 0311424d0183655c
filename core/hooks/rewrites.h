#pragma once
// Hooks and rewrites: native code that runs when the 68000 reaches an address
// where no translated block starts. A hook runs beside the game's code; a
// rewrite replaces a whole subroutine. Both game programs register none.
#include <cstdint>
#include <vector>

#include "core/m68k/m68k_context.h"

namespace quillmar {

using HookFunction = bool (*)(M68KContext&);          // true: handled
using RewriteFunction = void (*)(M68KContext&);       // leaves A7 at the return address
using PreconditionFunction = bool (*)(M68KContext&);  // false: the game's code runs this time

// What the rewrite check leaves out of its comparison.
inline constexpr uint32_t kCheckSkipConditionCodes = 0x10000;
inline constexpr uint32_t kCheckVideoRam = 0x20000;
inline constexpr uint32_t CheckSkipD(int i) { return 1u << i; }
inline constexpr uint32_t CheckSkipA(int i) { return 1u << (8 + i); }

// Charged for one run of a rewrite whose own figure is 0.
inline constexpr uint32_t kDefaultRewriteCycles = 100;

struct Rewrite {
    uint32_t address = 0;
    const char* name = "";
    HookFunction hook = nullptr;
    RewriteFunction rewrite = nullptr;  // present: the entry is a rewrite
    PreconditionFunction precondition = nullptr;
    uint32_t checkFlags = 0;
    uint64_t calls = 0;
    uint64_t differed = 0;
    uint32_t cycles = 0;  // charged per run; 0 means 100
    int64_t shortfallMin = 0;
    int64_t shortfallMax = 0;
    int64_t shortfallSum = 0;
};

struct RewriteRegistry {
    std::vector<Rewrite> entries;
    std::vector<uint8_t> indexByPc;  // index pc / 2: entry index + 1, or 0

    static RewriteRegistry& Instance();
};

// Registration: appends the entry and maps its address (at most 255 entries;
// the address must be even).
void RegisterHook(uint32_t address, const char* name, HookFunction hook);
void RegisterRewrite(const Rewrite& entry);

// --check-rewrites and --no-rewrites, set once while the run is prepared.
void SetRewriteMode(bool check, bool noRewrites);

// Whether a rewrite may run while wait states are on. The front end passes its
// feature registry's rewriteAllowed while it prepares the run; null: never.
using RewritePermission = bool (*)();
void SetRewritePermission(RewritePermission allowed);

// Every entry the translation did not list must lie where no block covers it;
// otherwise one line and exit code 1. Runs once, from the first RunM68K.
void ValidateHooks();
bool HooksValidated();

// The run loop's turn for hooks and rewrites at pc: true when one handled it.
bool TryRewrite(M68KContext& cpu, uint32_t pc);

// Runs the rewrite, then the game's own subroutine from the same state, keeps
// the game's result and reports the differences.
void CheckRewrite(M68KContext& cpu, Rewrite& entry);

// The check's statistics at the end of a run; false when any rewrite differed.
bool ReportRewrites();

// The RTS that closes a rewrite: PC from the long at A7, A7 += 4, 16 cycles.
void ReturnFromSubroutine(M68KContext& cpu);

// Ends a rewrite's wait: the work-RAM byte it names is cleared and it is disarmed.
inline void EndRewriteWait(M68KContext& cpu) {
    auto& wait = cpu.rewriteWait;
    if (wait.clearOffset != 0) cpu.workRam[wait.clearOffset & 0xFFFF] = 0;
    wait.cyclesLeft = 0;
    wait.clearOffset = 0;
    wait.active = 0;
}

// Saves the wait states, clears them for the scope, puts them back after.
class WaitStatesOff {
public:
    explicit WaitStatesOff(M68KContext& cpu) : cpu_(cpu), saved_(cpu.waitStates) { cpu.waitStates = 0; }
    ~WaitStatesOff() { cpu_.waitStates = saved_; }
    WaitStatesOff(const WaitStatesOff&) = delete;
    WaitStatesOff& operator=(const WaitStatesOff&) = delete;

private:
    M68KContext& cpu_;
    uint32_t saved_;
};

// Module state the rewrite check and the run loop share.
struct RewriteModule {
    bool checkRewrites = false;
    bool noRewrites = false;
    bool hooksValidated = false;
    RewritePermission rewriteAllowed = nullptr;
    int gameCodeDepth = 0;  // above 0 while the check interprets the game's subroutine
    int rewriteDepth = 0;   // above 0 while the check runs a rewrite function
    struct Range {
        uint32_t low;
        uint32_t high;
    };
    std::vector<Range> ignoredRamRanges;  // work-RAM offsets the check does not report

    static RewriteModule& Instance();
};

}  // namespace quillmar
