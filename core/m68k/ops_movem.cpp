// MOVEM: registers numbered 0-7 for D0-D7 and 8-15 for A0-A7.
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

// Returns a reference, so loads and stores share one numbering; i must stay below 16.
inline uint32_t& Register(M68KContext& cpu, uint32_t i) { return i < 8 ? cpu.d[i] : cpu.a[i - 8]; }

// The registers of a mask, lowest number first, to or from consecutive places
// of work RAM from `at`. Bit i names register i, or 15 - i when `reversed`.
template <SizeIndex S>
QUILLMAR_M68K_INLINE void StoreRun(M68KContext& cpu, uint8_t* at, uint32_t mask, bool reversed) {
    while (mask != 0) {
        // The reversed order takes the highest bit first, so registers still rise with the
        // address: mask 0x8001 stores bit 15 (D0) at the lowest place, then bit 0 (A7). The loop's
        // test keeps zero away from clz and ctz, which have no defined result for it.
        const uint32_t bit = reversed ? 31 - uint32_t(__builtin_clz(mask)) : uint32_t(__builtin_ctz(mask));
        mask &= ~(1u << bit);
        const uint32_t value = Register(cpu, reversed ? 15 - bit : bit);
        if constexpr (S == SizeLong) {
            big_endian::Store32(at, value);
        } else {
            big_endian::Store16(at, uint16_t(value));
        }
        at += SizeBytes[S];
    }
}

// The load counterpart of StoreRun. It needs no reversed form, since the predecrement mode only
// exists for stores.
template <SizeIndex S>
QUILLMAR_M68K_INLINE void LoadRun(M68KContext& cpu, const uint8_t* at, uint32_t mask) {
    while (mask != 0) {
        const uint32_t bit = uint32_t(__builtin_ctz(mask));
        mask &= mask - 1;
        // A word load replaces all 32 bits, data registers included: 0xFFFE becomes 0xFFFFFFFE.
        Register(cpu, bit) = S == SizeLong ? big_endian::Load32(at) : SignExtend16(big_endian::Load16(at));
        at += SizeBytes[S];
    }
}

// Registers to memory.
struct MovemToMemoryFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        constexpr SizeIndex size = S;
        const uint32_t step = SizeBytes[size];
        // The mask word directly follows the opcode, so it must be fetched before DecodeEa reads
        // any extension words of the address.
        const uint16_t mask = cpu.NextWord();
        const uint32_t n = PopCount16(mask);
        const uint32_t perRegister = times::MovemPerRegister(size);
        // Classes from 7 up fold into one mode, as only the register-updating modes need telling
        // apart here.
        constexpr uint32_t mode = C < 7 ? C : 7;
        const uint32_t ry = RegY(op);
        if constexpr (mode == 4) {
            // Written from A7 down to D0 as the address falls; a stored An keeps its old value.
            uint32_t address = cpu.a[ry];
            // The run must cover the whole block, which ends just below the old An. A null run
            // sends the transfer through the loop below, one register at a time.
            if (uint8_t* run = cpu.WorkRamRun(address - n * step, n * step, true)) {
                StoreRun<S>(cpu, run, mask, true);
                // Set only after StoreRun, which reads An from the context and must still find the
                // old value.
                cpu.a[ry] = address - n * step;
                cpu.instructionCycles += times::MovemToMemory(C) + n * perRegister;
                return;
            }
            // Here bit 0 is A7 and the address falls as i rises. With longs, mask 0x8001 and An at
            // 0x1000, A7 goes to 0xFFC and D0 to 0xFF8, the same layout and final An as the run
            // gives.
            for (uint32_t i = 0; i < 16; ++i) {
                if (!(mask & (1u << i))) continue;
                address -= step;
                cpu.WriteWatched(address, size, Register(cpu, 15 - i));
            }
            cpu.a[ry] = address;
            cpu.instructionCycles += times::MovemToMemory(C) + n * perRegister;
        } else {
            uint32_t address = mode == 3 ? cpu.a[ry] : DecodeEa<C>(cpu, ry, size).value;
            if (uint8_t* run = cpu.WorkRamRun(address, n * step, true)) {
                StoreRun<S>(cpu, run, mask, false);
                // Brings the address to where the loop would have left it, so the code after both
                // paths can share it.
                address += n * step;
            } else {
                for (uint32_t i = 0; i < 16; ++i) {
                    if (!(mask & (1u << i))) continue;
                    cpu.WriteWatched(address, size, Register(cpu, i));
                    address += step;
                }
            }
            if (mode == 3) cpu.a[ry] = address;
            cpu.instructionCycles += times::MovemToMemory(C) + n * perRegister;
        }
    }
};

// Memory to registers.
struct MovemFromMemoryFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        constexpr SizeIndex size = S;
        const uint32_t step = SizeBytes[size];
        const uint16_t mask = cpu.NextWord();
        const uint32_t n = PopCount16(mask);
        constexpr uint32_t mode = C < 7 ? C : 7;
        const uint32_t ry = RegY(op);
        uint32_t address;
        bool programSpace = false;
        if constexpr (mode == 3) {
            // Taken straight from An, because the register has to move by the whole block at the
            // end and not by a single operand.
            address = cpu.a[ry];
        } else {
            const Operand operand = DecodeEa<C>(cpu, ry, size);
            address = operand.value;
            programSpace = operand.kind == ProgramMemory;
        }
        // Operands in program space skip the work RAM run and are read through FetchSized below.
        const uint8_t* run = programSpace ? nullptr : cpu.WorkRamRun(address, n * step, false);
        if (run != nullptr) {
            LoadRun<S>(cpu, run, mask);
            address += n * step;
        }
        // The null test in the condition skips this loop when LoadRun has already filled the
        // registers.
        for (uint32_t i = 0; i < 16 && run == nullptr; ++i) {
            if (!(mask & (1u << i))) continue;
            uint32_t v = programSpace ? cpu.FetchSized(address, size) : cpu.ReadSized(address, size);
            if (size == SizeWord) v = SignExtend16(v);
            Register(cpu, i) = v;
            address += step;
        }
        // Comes after the loads, so the final address wins over a value loaded into the same An: a
        // long load of D0 and A0 through (A0)+ leaves A0 at its start plus 8.
        if (mode == 3) cpu.a[ry] = address;
        cpu.instructionCycles += times::MovemFromMemory(C) + n * times::MovemPerRegister(size);
    }
};

// Word when bit 6 is clear, long when set.
inline SizeIndex MovemSize(uint16_t op) { return (op & 0x40) ? SizeLong : SizeWord; }

}  // namespace

Handler PickMovemToMemory(uint16_t op) {
    // MovemSize yields only word or long, so the handlers have no byte case.
    return Pick<MovemToMemoryFamily, 1, kEaClasses, SizeWord, 2>(EaClassOfOp(op), MovemSize(op));
}
Handler PickMovemFromMemory(uint16_t op) {
    return Pick<MovemFromMemoryFamily, 1, kEaClasses, SizeWord, 2>(EaClassOfOp(op), MovemSize(op));
}

}  // namespace quillmar::ops
