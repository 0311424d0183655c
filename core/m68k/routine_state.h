#pragma once
// A translated routine's working copy of the 68000's registers, flags and
// cycle count: locals of the routine, which the compiler keeps in host
// registers. The copy goes back to the context wherever anything outside the
// routine can look at it: when the routine leaves (the destructor), and around
// every call out of line (the bus, the interpreter, exceptions, the status
// register, another routine), after which it is taken up again. Generated code
// names the copy as it would the context (c.d[0], c.flagZ, c.cycles ...).
// It holds only the registers the routine names (Held: bits 0-7 D0-D7, 8-15
// A0-A7) and stores back only those it writes (Written); the others stay in
// the context, where nothing in the routine reaches them.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/m68k/m68k_context.h"
#include "core/m68k/m68k_interpreter.h"
#include "core/m68k/memory_helpers.h"

namespace quillmar {

template <uint32_t Held, uint32_t Written>
class RoutineState {
    static_assert((Written & ~Held) == 0, "a register written is held");

public:
    QUILLMAR_M68K_INLINE explicit RoutineState(M68KContext& context)
        : cpu(context), otherSp(context.otherSp), callDepth(context.callDepth) {
        Load();
    }
    QUILLMAR_M68K_INLINE ~RoutineState() { Store(); }
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;

    QUILLMAR_M68K_INLINE void Load() {
        // Each register by a constant index: the compiler keeps an element in
        // a host register only where every access to it has one.
        LoadRegisters(std::make_integer_sequence<int, 16>());
        pc = cpu.pc;
        flagC = cpu.flagC;
        flagV = cpu.flagV;
        flagZ = cpu.flagZ;
        flagN = cpu.flagN;
        flagX = cpu.flagX;
        cycles = cpu.cycles;
        waitTotal = cpu.waitTotal;
        deadline = cpu.deadline;
        waitStates = cpu.waitStates;
        workRam = cpu.workRam;
        programRom = cpu.programRom;
        opcodes = cpu.opcodes;
        programSize = cpu.programSize;
    }
    // What the routine may have changed; the rest is the context's to change.
    QUILLMAR_M68K_INLINE void Store() {
        StoreRegisters(std::make_integer_sequence<int, 16>());
        cpu.pc = pc;
        cpu.flagC = flagC;
        cpu.flagV = flagV;
        cpu.flagZ = flagZ;
        cpu.flagN = flagN;
        cpu.flagX = flagX;
        cpu.cycles = cycles;
        cpu.waitTotal = waitTotal;
    }

    // A call out of line, with the context up to date around it. Nothing
    // unwinds through translated code, so the copy never has to be stored on
    // the way out of an exception (and stays in host registers).
    template <typename Call>
    QUILLMAR_M68K_INLINE auto Out(Call call) noexcept {
        Store();
        if constexpr (std::is_void_v<decltype(call(cpu))>) {
            call(cpu);
            Load();
        } else {
            const auto result = call(cpu);
            Load();
            return result;
        }
    }

    // The context's members that generated code calls.
    QUILLMAR_M68K_INLINE void Exception(uint32_t vector, uint32_t returnPc, int32_t level) {
        Out([&](M68KContext& x) { x.Exception(vector, returnPc, level); });
    }
    QUILLMAR_M68K_INLINE void ReturnFromException() {
        Out([](M68KContext& x) { x.ReturnFromException(); });
    }
    QUILLMAR_M68K_INLINE void SetSR(uint16_t sr) {
        Out([&](M68KContext& x) { x.SetSR(sr); });
    }
    QUILLMAR_M68K_INLINE uint16_t StatusRegister() {
        return Out([](M68KContext& x) { return x.StatusRegister(); });
    }
    QUILLMAR_M68K_INLINE uint32_t ShiftFlags(ShiftKind kind, bool left, uint32_t value, uint32_t count,
                                             SizeIndex size) {
        return Out([&](M68KContext& x) { return x.ShiftFlags(kind, left, value, count, size); });
    }
    QUILLMAR_M68K_INLINE uint8_t BcdArith(bool add, uint8_t src, uint8_t dst) {
        return Out([&](M68KContext& x) { return x.BcdArith(add, src, dst); });
    }
    // Another translated routine, called directly.
    QUILLMAR_M68K_INLINE void Call(void (*routine)(M68KContext&)) {
        Out([&](M68KContext& x) { routine(x); });
    }

    M68KContext& cpu;
    uint32_t d[8];  // those not held are never read
    uint32_t a[8];
    uint32_t pc;
    uint8_t flagC, flagV, flagZ, flagN, flagX;
    uint64_t cycles;
    uint64_t waitTotal;
    uint64_t deadline;
    uint32_t waitStates;
    // Work RAM and the program images, for the inline accessors.
    uint8_t* workRam;
    const uint8_t* programRom;
    const uint8_t* opcodes;
    uint32_t programSize;
    // Not held: the context's own.
    uint32_t& otherSp;
    uint32_t& callDepth;

private:
    // Register N of the copy and of the context: D0-D7, then A0-A7.
    template <int N>
    QUILLMAR_M68K_INLINE uint32_t& Own() {
        return N < 8 ? d[N & 7] : a[N & 7];
    }
    template <int N>
    QUILLMAR_M68K_INLINE uint32_t& Context() {
        return N < 8 ? cpu.d[N & 7] : cpu.a[N & 7];
    }
    template <int... N>
    QUILLMAR_M68K_INLINE void LoadRegisters(std::integer_sequence<int, N...>) {
        ((Held >> N & 1 ? void(Own<N>() = Context<N>()) : void()), ...);
    }
    template <int... N>
    QUILLMAR_M68K_INLINE void StoreRegisters(std::integer_sequence<int, N...>) {
        ((Written >> N & 1 ? void(Context<N>() = Own<N>()) : void()), ...);
    }
};

// The bus paths of the inline accessors (memory_helpers.h), and the interpreter.
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint8_t BusReadByte(RoutineState<H, W>* s, uint32_t address, PendingCharge pending) {
    return s->Out([&](M68KContext& x) { return BusReadByte(&x, address, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint16_t BusReadWord(RoutineState<H, W>* s, uint32_t address, PendingCharge pending) {
    return s->Out([&](M68KContext& x) { return BusReadWord(&x, address, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint32_t BusReadLong(RoutineState<H, W>* s, uint32_t address, PendingCharge pending) {
    return s->Out([&](M68KContext& x) { return BusReadLong(&x, address, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint16_t BusFetchWord(RoutineState<H, W>* s, uint32_t address, PendingCharge pending) {
    return s->Out([&](M68KContext& x) { return BusFetchWord(&x, address, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint32_t BusFetchLong(RoutineState<H, W>* s, uint32_t address, PendingCharge pending) {
    return s->Out([&](M68KContext& x) { return BusFetchLong(&x, address, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE void BusWriteByte(RoutineState<H, W>* s, uint32_t address, uint8_t value, PendingCharge pending) {
    s->Out([&](M68KContext& x) { BusWriteByte(&x, address, value, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE void BusWriteWord(RoutineState<H, W>* s, uint32_t address, uint16_t value, PendingCharge pending) {
    s->Out([&](M68KContext& x) { BusWriteWord(&x, address, value, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE void BusWriteLong(RoutineState<H, W>* s, uint32_t address, uint32_t value, PendingCharge pending) {
    s->Out([&](M68KContext& x) { BusWriteLong(&x, address, value, pending); });
}
template <uint32_t H, uint32_t W>
QUILLMAR_M68K_INLINE uint32_t InterpretOne(RoutineState<H, W>* s, uint32_t pc) {
    return s->Out([&](M68KContext& x) { return InterpretOne(&x, pc); });
}

}  // namespace quillmar
