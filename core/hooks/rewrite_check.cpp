#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/fatal.h"
#include "core/hooks/rewrites.h"
#include "core/m68k/m68k_interpreter.h"

namespace quillmar {

namespace {

constexpr uint64_t kGameCodeInstructionLimit = 20000000;
constexpr int kPrintedBytes = 8;
constexpr uint64_t kPrintedCalls = 5;
constexpr uint32_t kStackWindow = 0x200;

// What one run of a subroutine leaves behind.
struct Result {
    uint32_t d[8];
    uint32_t a[8];
    uint32_t otherSp;
    uint32_t pc;
    uint16_t sr;
    uint64_t cycles;

    static Result Of(const M68KContext& cpu) {
        Result r;
        std::memcpy(r.d, cpu.d, sizeof r.d);
        std::memcpy(r.a, cpu.a, sizeof r.a);
        r.otherSp = cpu.otherSp;
        r.pc = cpu.pc;
        r.sr = cpu.StatusRegister();
        r.cycles = cpu.cycles;
        return r;
    }
};

// Kept for the whole run once used.
struct Snapshots {
    std::vector<uint8_t> ramBefore = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> ramAfterRewrite = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> videoBefore;
    std::vector<uint8_t> videoAfterRewrite;

    static Snapshots& Instance() {
        static Snapshots snapshots;
        return snapshots;
    }
};

// Puts the kept state back without swapping stacks: every register is restored.
void Restore(M68KContext& cpu, const Result& kept) {
    cpu.supervisor = (kept.sr >> 13) & 1;  // matched first, so SetSR exchanges nothing
    cpu.SetSR(kept.sr);
    std::memcpy(cpu.d, kept.d, sizeof kept.d);
    std::memcpy(cpu.a, kept.a, sizeof kept.a);
    cpu.otherSp = kept.otherSp;
    cpu.pc = kept.pc;
    cpu.cycles = kept.cycles;
}

// The game's own subroutine, interpreted until it returns past the return
// address now on the stack; no interrupts, no counting, no entries.
void RunGameSubroutine(M68KContext& cpu) {
    const uint32_t returnPc = cpu.ReadSized(cpu.a[7], SizeLong);
    const uint32_t returnSp = cpu.a[7] + 4;
    uint32_t lastPc = cpu.pc;
    for (uint64_t count = 0; cpu.pc != returnPc || cpu.a[7] != returnSp; ++count) {
        if (count > kGameCodeInstructionLimit) {
            char line[160];
            std::snprintf(
                line, sizeof line,
                "the routine at %06X did not return (a rewrite's original has to, without waiting for anything)",
                lastPc);
            FatalError(line);
        }
        lastPc = cpu.pc;
        InterpretCharged(cpu);
    }
}

void AppendByte(std::string& text, int& printed, int& counted, uint32_t base, uint32_t offset, uint8_t rewrite,
                uint8_t game, uint8_t before) {
    ++counted;
    if (printed >= kPrintedBytes) return;
    ++printed;
    char item[80];
    std::snprintf(item, sizeof item, " [%06X] %02X (the game's: %02X, was %02X)", base + offset, rewrite, game, before);
    text += item;
}

}  // namespace

namespace {

// The registers and condition codes where the two runs differ, as report items.
void DescribeRegisters(std::string& text, const Rewrite& entry, const Result& byRewrite, const Result& byGame) {
    char item[96];
    for (int i = 0; i < 8; ++i) {
        if (byRewrite.d[i] != byGame.d[i] && !(entry.checkFlags & CheckSkipD(i))) {
            std::snprintf(item, sizeof item, " d%d %08X (the game's: %08X)", i, byRewrite.d[i], byGame.d[i]);
            text += item;
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (byRewrite.a[i] != byGame.a[i] && (i == 7 || !(entry.checkFlags & CheckSkipA(i)))) {
            std::snprintf(item, sizeof item, " a%d %08X (the game's: %08X)", i, byRewrite.a[i], byGame.a[i]);
            text += item;
        }
    }
    if (byRewrite.pc != byGame.pc) {
        std::snprintf(item, sizeof item, " pc %06X (the game's: %06X)", byRewrite.pc, byGame.pc);
        text += item;
    }
    if (!(entry.checkFlags & kCheckSkipConditionCodes) && (byRewrite.sr & 0x1F) != (byGame.sr & 0x1F)) {
        std::snprintf(item, sizeof item, " flags %02X (the game's: %02X)", byRewrite.sr & 0x1F, byGame.sr & 0x1F);
        text += item;
    }
}

// The work RAM and video RAM bytes where the two runs differ; counted says how
// many there were, of which the first few are printed.
void DescribeMemory(std::string& text, int& counted, const M68KContext& cpu, const Result& byGame, bool withVideo) {
    const auto& module = RewriteModule::Instance();
    const auto& snaps = Snapshots::Instance();
    // The stack below the game's final A7 holds scratch both sides may leave differently.
    const uint32_t stackHigh = byGame.a[7] & 0xFFFF;
    const uint32_t stackLow = (byGame.a[7] & 0xFE00) != 0 ? stackHigh - kStackWindow : 0;
    int printed = 0;
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
        if (offset >= stackLow && offset < stackHigh) continue;
        bool ignored = false;
        for (const auto& range : module.ignoredRamRanges) ignored |= offset >= range.low && offset < range.high;
        if (ignored || snaps.ramAfterRewrite[offset] == cpu.workRam[offset]) continue;
        AppendByte(text, printed, counted, 0xFF0000, offset, snaps.ramAfterRewrite[offset], cpu.workRam[offset],
                   snaps.ramBefore[offset]);
    }
    if (!withVideo) return;
    for (uint32_t offset = 0; offset < cpu.videoRamSize; ++offset) {
        if (snaps.videoAfterRewrite[offset] == cpu.videoRam[offset]) continue;
        AppendByte(text, printed, counted, 0x900000, offset, snaps.videoAfterRewrite[offset], cpu.videoRam[offset],
                   snaps.videoBefore[offset]);
    }
}

void CountShortfall(Rewrite& entry, const Result& byRewrite, const Result& byGame) {
    ++entry.calls;
    const int64_t shortfall = int64_t(byGame.cycles) - int64_t(byRewrite.cycles);
    if (entry.calls == 1 || shortfall < entry.shortfallMin) entry.shortfallMin = shortfall;
    if (entry.calls == 1 || shortfall > entry.shortfallMax) entry.shortfallMax = shortfall;
    entry.shortfallSum += shortfall;
}

}  // namespace

void CheckRewrite(M68KContext& cpu, Rewrite& entry) {
    auto& module = RewriteModule::Instance();
    auto& snaps = Snapshots::Instance();
    const bool withVideo = (entry.checkFlags & kCheckVideoRam) != 0 && cpu.videoRam != nullptr;

    // 1. The state both runs start from.
    cpu.pc = entry.address;
    const Result kept = Result::Of(cpu);
    std::memcpy(snaps.ramBefore.data(), cpu.workRam, 0x10000);
    if (withVideo) {
        snaps.videoBefore.resize(cpu.videoRamSize);
        snaps.videoAfterRewrite.resize(cpu.videoRamSize);
        std::memcpy(snaps.videoBefore.data(), cpu.videoRam, cpu.videoRamSize);
    }

    // 2. The rewrite, with any wait it asks for charged at once.
    ++module.rewriteDepth;
    entry.rewrite(cpu);
    cpu.cycles += entry.cycles != 0 ? entry.cycles : kDefaultRewriteCycles;
    ReturnFromSubroutine(cpu);
    if (cpu.rewriteWait.cyclesLeft != 0) {
        cpu.cycles += cpu.rewriteWait.cyclesLeft;
        EndRewriteWait(cpu);
    }
    --module.rewriteDepth;
    const Result byRewrite = Result::Of(cpu);
    std::memcpy(snaps.ramAfterRewrite.data(), cpu.workRam, 0x10000);

    // 3. Back to the start.
    Restore(cpu, kept);
    std::memcpy(cpu.workRam, snaps.ramBefore.data(), 0x10000);
    if (withVideo) {
        std::memcpy(snaps.videoAfterRewrite.data(), cpu.videoRam, cpu.videoRamSize);
        std::memcpy(cpu.videoRam, snaps.videoBefore.data(), cpu.videoRamSize);
    }

    // 4. The game's own subroutine; its result is the one the run goes on from.
    ++module.gameCodeDepth;
    RunGameSubroutine(cpu);
    --module.gameCodeDepth;
    const Result byGame = Result::Of(cpu);

    // 5. What differs, the statistics, and a report for the first few differing calls.
    std::string text;
    int counted = 0;
    DescribeRegisters(text, entry, byRewrite, byGame);
    DescribeMemory(text, counted, cpu, byGame, withVideo);
    CountShortfall(entry, byRewrite, byGame);
    if (text.empty()) return;
    ++entry.differed;
    if (entry.differed <= kPrintedCalls) {
        std::fprintf(stderr, "rewrite %s (%06X), call %llu, differs:%s%s\n", entry.name, entry.address,
                     static_cast<unsigned long long>(entry.calls), text.c_str(), counted > kPrintedBytes ? " ..." : "");
    }
}

}  // namespace quillmar
