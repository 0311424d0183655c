#include "core/run/run_m68k.h"

#include <bit>
#include <cstdio>

#include "core/base/fatal.h"
#include "core/hooks/rewrites.h"
#include "core/m68k/m68k_interpreter.h"
#include "core/run/entries.h"
#include "generated/built_tables.h"

namespace quillmar {

namespace {

constexpr uint32_t kInterruptCycles = 44;

// An armed rewrite wait idles while the processor sits where the rewrite left it.
void IdleRewriteWait(M68KContext& cpu, uint64_t deadline) {
    auto& wait = cpu.rewriteWait;
    if (!wait.active || cpu.pc != wait.pc || cpu.a[7] != wait.a7) return;
    uint64_t room = cpu.cycles < deadline ? deadline - cpu.cycles : 0;
    uint64_t idle = wait.cyclesLeft < room ? wait.cyclesLeft : room;
    wait.cyclesLeft -= idle;
    cpu.cycles += idle;
    if (wait.cyclesLeft == 0) EndRewriteWait(cpu);
}

// Recording is off but in the runs that make an entries file.
inline void NoteEntry(M68KContext& cpu) {
    if (cpu.recordEntries) RecordEntry(cpu, cpu.pc);
}

// The run loop's own step: counted, and where it went by a computed jump recorded.
inline void InterpretStep(M68KContext& cpu) {
    InterpretCharged(cpu);
    ++cpu.interpreted;
    if (cpu.pcChanged) NoteEntry(cpu);
}

// The table computed calls of translated code enter routines through, for
// the length of one Native run.
class NativeRoutines {
public:
    NativeRoutines(M68KContext& cpu, const BlockTable& table, bool native) : cpu_(cpu) {
        if (!native || cpu.recordEntries || table.limit == 0) return;
        cpu.nativeRoutines = table.RoutinesFor(cpu.waitStates);
        cpu.nativeLimit = table.limit;
    }
    ~NativeRoutines() {
        cpu_.nativeRoutines = nullptr;
        cpu_.nativeLimit = 0;
    }
    NativeRoutines(const NativeRoutines&) = delete;
    NativeRoutines& operator=(const NativeRoutines&) = delete;

private:
    M68KContext& cpu_;
};

// What a run looks up: the active translation's block table and the rewrite
// registry, one record per translation, found with one atomic load while the
// same translation stays active (a thread-local would cost a call per access
// where the compiler emulates them, as mingw-w64's GCC does). The hooks are
// checked against the translation active at the first run. What the chain of
// routines reads is copied here, so a run loads it from one place.
struct RunTables {
    const BlockTable* table = nullptr;
    const RewriteRegistry* registry = nullptr;
    // The routines a run enters, by whether the board has wait states.
    const TranslatedRoutine* routines[2] = {};
    const uint8_t* midBlock = nullptr;
    // Slots below the table's limit: 0 without a table. An odd PC rotates to
    // a slot past any table, so one bound test covers both.
    uint32_t slots = 0;
};

[[gnu::always_inline]] inline const RunTables& ActiveTables() {
    return BuiltFor<RunTables>(ActiveTranslation(), [](RunTables& tables, const TranslationTables& active) {
        if (!HooksValidated()) ValidateHooks();
        const BlockTable& table = BlockTable::For(active);
        tables.table = &table;
        tables.registry = &RewriteRegistry::Instance();
        tables.routines[0] = table.RoutinesFor(0);
        tables.routines[1] = table.RoutinesFor(1);
        tables.midBlock = table.midBlock.data();
        tables.slots = (table.limit + 1) / 2;
    });
}

// A routine that left the PC inside a block, not at a block start (a callee
// returning past the instruction after its call), leaves the rest of that
// block to the interpreter, which runs it in one go as Blocks does: a slice
// ends at a block start, never inside a block.
[[gnu::noinline]] void RunOnToBlockStart(M68KContext& cpu, const BlockTable& table) {
    while (!cpu.stopped && table.IsMidBlock(cpu.pc)) InterpretStep(cpu);
}

// Native with no rewrite to try and no entry to record: routines one after
// another, each entered where the last left the PC, while nothing else could
// act (no interrupt pending, no STOP). Whether the deadline ended the slice;
// otherwise the run loop's pass takes what stopped the chain.
inline bool ChainRoutines(M68KContext& cpu, const RunTables& tables, uint64_t deadline) {
    const TranslatedRoutine* const routines = tables.routines[cpu.waitStates != 0];
    const uint32_t slots = tables.slots;
    cpu.nativeRoutines = routines;
    cpu.nativeLimit = tables.table->limit;
    bool ended = false;
    while (cpu.pendingLevel == 0 && !cpu.stopped) {
        const uint32_t slot = std::rotr(cpu.pc, 1);
        if (cpu.cycles >= deadline) {
            if (slot >= slots || tables.midBlock[slot] == 0) {
                ended = true;
                break;
            }
            RunOnToBlockStart(cpu, *tables.table);
            continue;
        }
        if (slot >= slots) break;
        const TranslatedRoutine routine = routines[slot];
        if (routine == nullptr) break;
        cpu.callDepth = 0;
        routine(cpu);
    }
    cpu.nativeRoutines = nullptr;
    cpu.nativeLimit = 0;
    return ended;
}

// The run loop's passes: each considers interrupts, the deadline, STOP, a
// routine, a rewrite, then interprets up to the next block start.
[[gnu::noinline]] void RunPasses(M68KContext& cpu, uint64_t deadline, RunMode mode, const RunTables& tables) {
    const BlockTable& table = *tables.table;
    const RewriteRegistry& registry = *tables.registry;
    if (mode == RunMode::Check) FailNoCheckBuild();

    // Recording notes the entries the run loop reaches, so it keeps them all.
    const NativeRoutines nativeRoutines(cpu, table, mode == RunMode::Native);

    const bool blockAware = mode != RunMode::Interp;
    // With no routine to call and no hook or rewrite registered, nothing but an
    // interrupt, STOP or the deadline can stop a run of interpreted instructions.
    const bool plainInterpreter = (mode != RunMode::Native || table.limit == 0) && registry.indexByPc.empty();
    // ... and with no block to keep to either, the interpreter runs them in its own loop.
    const bool interpretOnly = plainInterpreter && (mode == RunMode::Interp || table.limit == 0);
    for (;;) {
        // Level 0 is never taken, so most passes skip the call.
        if (cpu.pendingLevel != 0 && cpu.TakeInterrupt()) {
            cpu.cycles += kInterruptCycles;
            NoteEntry(cpu);
        }
        if (cpu.rewriteWait.active) IdleRewriteWait(cpu, deadline);
        cpu.deadline = deadline;  // a rewrite may have zeroed it to stop the routines
        if (cpu.cycles >= deadline) return;
        if (cpu.stopped) {
            cpu.cycles = deadline;
            return;
        }
        if (mode == RunMode::Native) {
            if (TranslatedRoutine routine = table.RoutineAt(cpu.pc)) {
                cpu.callDepth = 0;
                routine(cpu);
                NoteEntry(cpu);
                RunOnToBlockStart(cpu, table);
                continue;
            }
        }
        if (!registry.indexByPc.empty() && TryRewrite(cpu, cpu.pc)) continue;
        if (interpretOnly && !cpu.recordEntries && !cpu.rewriteWait.active) {
            InterpretUntil(cpu, deadline);
            continue;
        }

        // In the block-aware modes the inside of a block runs in one go: interrupts,
        // hooks and rewrites are considered only where a block starts. When none of
        // the loop's other steps could act, the next pass is taken here at once.
        do {
            do {
                InterpretStep(cpu);
            } while (blockAware && !cpu.stopped && table.IsMidBlock(cpu.pc));
        } while (plainInterpreter && cpu.pendingLevel == 0 && cpu.cycles < deadline && !cpu.stopped &&
                 !cpu.rewriteWait.active);
    }
}

}  // namespace

void RunM68K(M68KContext& cpu, uint64_t deadline, RunMode mode) {
    const RunTables& tables = ActiveTables();
    cpu.deadline = deadline;
    // Without rewrites nothing inside a run zeroes the deadline or arms a wait.
    if (mode == RunMode::Native && tables.slots != 0 && !cpu.recordEntries && !cpu.rewriteWait.active &&
        tables.registry->indexByPc.empty()) {
        if (!ChainRoutines(cpu, tables, deadline)) RunPasses(cpu, deadline, RunMode::Native, tables);
        return;
    }
    RunPasses(cpu, deadline, mode, tables);
}

void FailNoBlock(M68KContext& cpu, uint32_t entry) {
    char line[96];
    std::snprintf(line, sizeof line, "translated routine %06X entered at %06X, where it has no block", entry, cpu.pc);
    FatalError(line);
}

}  // namespace quillmar
