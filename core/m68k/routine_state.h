#pragma once
// A translated routine's working copy of the 68000's registers, flags and
// cycle count: locals of the routine, which the compiler keeps in host
// registers. The copy goes back to the context wherever anything outside the
// routine can look at it: when the routine leaves (the destructor), and around
// every call out of line (the bus, the interpreter, exceptions, the status
// register, another routine), after which it is taken up again. Generated code
// names the copy as it would the context (c.d[0], c.flagZ, c.cycles ...).
// It holds only the registers and flags the routine names (held: bits 0-7
// D0-D7, 8-15 A0-A7, 16-20 the flags C V Z N X, constants of the generated
// code) and stores back only those it writes; the others stay in the
// context, where the routine names them in place (c.cpu.d[n]) or not at all.
#include <cstdint>

#include "core/m68k/m68k_context.h"
#include "core/m68k/m68k_interpreter.h"
#include "core/m68k/memory_helpers.h"

// Loading and storing the copy: inline where the compiler keeps it in host
// registers; out of line in unoptimised and sanitizer builds, where nothing
// would be kept and a copy at every call out of line only grows the code.
#if defined(__OPTIMIZE__) && !defined(QUILLMAR_M68K_SANITIZED)
#define QUILLMAR_ROUTINE_COPY [[gnu::always_inline]] inline
#else
#define QUILLMAR_ROUTINE_COPY [[gnu::noinline]]
#endif

namespace quillmar {

class RoutineState {
public:
    // waits false: the copy of a routine made for a board without wait states,
    // which counts none (the setting does not change inside a run).
    QUILLMAR_M68K_INLINE RoutineState(M68KContext& context, uint32_t held, uint32_t written, bool waits = true)
        : cpu(context),
          waitTotal(context.waitTotal),
          deadline(context.deadline),
          programRom(context.programRom),
          opcodes(context.opcodes),
          programSize(context.programSize),
          otherSp(context.otherSp),
          callDepth(context.callDepth),
          held_(held),
          written_(written),
          waits_(waits) {
        Load();
    }
    QUILLMAR_M68K_INLINE ~RoutineState() {
        if (!left_) Store();
    }
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;

    // Each register by a constant index: the compiler keeps an element in a
    // host register only where every access to it has one.
    QUILLMAR_ROUTINE_COPY void Load() {
        if (held_ & 0x0001) d[0] = cpu.d[0];
        if (held_ & 0x0002) d[1] = cpu.d[1];
        if (held_ & 0x0004) d[2] = cpu.d[2];
        if (held_ & 0x0008) d[3] = cpu.d[3];
        if (held_ & 0x0010) d[4] = cpu.d[4];
        if (held_ & 0x0020) d[5] = cpu.d[5];
        if (held_ & 0x0040) d[6] = cpu.d[6];
        if (held_ & 0x0080) d[7] = cpu.d[7];
        if (held_ & 0x0100) a[0] = cpu.a[0];
        if (held_ & 0x0200) a[1] = cpu.a[1];
        if (held_ & 0x0400) a[2] = cpu.a[2];
        if (held_ & 0x0800) a[3] = cpu.a[3];
        if (held_ & 0x1000) a[4] = cpu.a[4];
        if (held_ & 0x2000) a[5] = cpu.a[5];
        if (held_ & 0x4000) a[6] = cpu.a[6];
        if (held_ & 0x8000) a[7] = cpu.a[7];
        pc = cpu.pc;
        if (held_ & 0x010000) flagC = cpu.flagC;
        if (held_ & 0x020000) flagV = cpu.flagV;
        if (held_ & 0x040000) flagZ = cpu.flagZ;
        if (held_ & 0x080000) flagN = cpu.flagN;
        if (held_ & 0x100000) flagX = cpu.flagX;
        cycles = cpu.cycles;
        waitStates = waits_ ? cpu.waitStates : 0u;
        workRam = cpu.workRam;
    }
    // What the routine may have changed; the rest is the context's to change.
    QUILLMAR_ROUTINE_COPY void Store() {
        if (written_ & 0x0001) cpu.d[0] = d[0];
        if (written_ & 0x0002) cpu.d[1] = d[1];
        if (written_ & 0x0004) cpu.d[2] = d[2];
        if (written_ & 0x0008) cpu.d[3] = d[3];
        if (written_ & 0x0010) cpu.d[4] = d[4];
        if (written_ & 0x0020) cpu.d[5] = d[5];
        if (written_ & 0x0040) cpu.d[6] = d[6];
        if (written_ & 0x0080) cpu.d[7] = d[7];
        if (written_ & 0x0100) cpu.a[0] = a[0];
        if (written_ & 0x0200) cpu.a[1] = a[1];
        if (written_ & 0x0400) cpu.a[2] = a[2];
        if (written_ & 0x0800) cpu.a[3] = a[3];
        if (written_ & 0x1000) cpu.a[4] = a[4];
        if (written_ & 0x2000) cpu.a[5] = a[5];
        if (written_ & 0x4000) cpu.a[6] = a[6];
        if (written_ & 0x8000) cpu.a[7] = a[7];
        cpu.pc = pc;
        if (written_ & 0x010000) cpu.flagC = flagC;
        if (written_ & 0x020000) cpu.flagV = flagV;
        if (written_ & 0x040000) cpu.flagZ = flagZ;
        if (written_ & 0x080000) cpu.flagN = flagN;
        if (written_ & 0x100000) cpu.flagX = flagX;
        cpu.cycles = cycles;
    }

    // The context's members that generated code calls, with the context up to
    // date around them (OutOfLine below). Nothing unwinds through translated
    // code (noexcept), so the copy never has to be stored on the way out of an
    // exception.
    void Exception(uint32_t vector, uint32_t returnPc, int32_t level) noexcept;
    void ReturnFromException() noexcept;
    void SetSR(uint16_t sr) noexcept;
    QUILLMAR_M68K_INLINE uint16_t StatusRegister() noexcept {
        Store();
        return cpu.StatusRegister();
    }
    uint32_t ShiftFlags(ShiftKind kind, bool left, uint32_t value, uint32_t count, SizeIndex size) noexcept;
    uint8_t BcdArith(bool add, uint8_t src, uint8_t dst) noexcept;
    // Another translated routine, called directly: whether the PC came back
    // to the return address. When it did not, the context is left as the
    // callee left it and the routine returns at once, taking up nothing.
    bool CallComingBackTo(void (*routine)(M68KContext&), uint32_t returnAddress) noexcept;
    // ... and one after which the routine returns whatever the PC.
    void CallThenLeave(void (*routine)(M68KContext&)) noexcept;

    M68KContext& cpu;
    uint32_t d[8];  // those not held are never read
    uint32_t a[8];
    uint32_t pc;
    uint8_t flagC, flagV, flagZ, flagN, flagX;  // those not held are never read
    // N and Z where a block start holds them carried (the translator's
    // flag_liveness.h): N the sign of lazyN, Z whether lazyZ is 0. The
    // routine's own: never stored, and taken up from the flag bytes wherever
    // the routine is entered.
    uint32_t lazyN = 0;
    uint32_t lazyZ = 1;
    uint64_t cycles;
    uint32_t waitStates;
    // Work RAM, for the inline accessors.
    uint8_t* workRam;
    // Not held: the context's own.
    uint64_t& waitTotal;
    const uint64_t& deadline;
    // The program images, read where work RAM was not the place.
    const uint8_t* const& programRom;
    const uint8_t* const& opcodes;
    const uint32_t& programSize;
    uint32_t& otherSp;
    uint32_t& callDepth;

private:
    const uint32_t held_;
    const uint32_t written_;
    const bool waits_;
    bool left_ = false;  // the context is the callee's: nothing to store
};

// A call out of line (the bus paths of the inline accessors in
// memory_helpers.h, the interpreter, the context's members) with the context
// up to date around it.
template <typename Call>
QUILLMAR_M68K_INLINE auto OutOfLine(RoutineState* s, Call call) noexcept {
    struct Published {
        RoutineState& state;
        QUILLMAR_M68K_INLINE explicit Published(RoutineState& s) : state(s) { state.Store(); }
        QUILLMAR_M68K_INLINE ~Published() { state.Load(); }
    } published(*s);
    return call(&s->cpu);
}

QUILLMAR_M68K_INLINE void RoutineState::Exception(uint32_t vector, uint32_t returnPc, int32_t level) noexcept {
    OutOfLine(this, [&](M68KContext* c) { c->Exception(vector, returnPc, level); });
}
QUILLMAR_M68K_INLINE void RoutineState::ReturnFromException() noexcept {
    OutOfLine(this, [](M68KContext* c) { c->ReturnFromException(); });
}
QUILLMAR_M68K_INLINE void RoutineState::SetSR(uint16_t sr) noexcept {
    OutOfLine(this, [&](M68KContext* c) { c->SetSR(sr); });
}
QUILLMAR_M68K_INLINE uint32_t RoutineState::ShiftFlags(ShiftKind kind, bool left, uint32_t value, uint32_t count,
                                                       SizeIndex size) noexcept {
    return OutOfLine(this, [&](M68KContext* c) { return c->ShiftFlags(kind, left, value, count, size); });
}
QUILLMAR_M68K_INLINE uint8_t RoutineState::BcdArith(bool add, uint8_t src, uint8_t dst) noexcept {
    return OutOfLine(this, [&](M68KContext* c) { return c->BcdArith(add, src, dst); });
}
QUILLMAR_M68K_INLINE bool RoutineState::CallComingBackTo(void (*routine)(M68KContext&),
                                                         uint32_t returnAddress) noexcept {
    Store();
    routine(cpu);
    if (cpu.pc != returnAddress) {
        left_ = true;
        return false;
    }
    Load();
    return true;
}
QUILLMAR_M68K_INLINE void RoutineState::CallThenLeave(void (*routine)(M68KContext&)) noexcept {
    Store();
    routine(cpu);
    left_ = true;
}
QUILLMAR_M68K_INLINE uint32_t InterpretOne(RoutineState* s, uint32_t pc) noexcept {
    return OutOfLine(s, [&](M68KContext* cpu) { return InterpretOne(cpu, pc); });
}

}  // namespace quillmar
