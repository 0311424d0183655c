#pragma once
// The layout shared by the random-block generator and the harness that runs
// its blocks: where the program keeps its tables, and what the registers hold
// when a block starts.
#include <cstdint>

namespace random_blocks {

inline constexpr uint32_t kDriver = 0x500;     // JSR abs.L to every block, then STOP
inline constexpr uint32_t kSentinel = 0x400;   // STOP: the return address a block goes back to
inline constexpr uint32_t kFault = 0x410;      // STOP: every exception vector
inline constexpr uint32_t kDataList = 0x8000;  // .long: each block's data table
inline constexpr uint32_t kDataBytes = 32;     // a data table: read PC-relative and through A5
inline constexpr uint32_t kIoBase = 0x800000;  // the test I/O window: logged, scripted reads
inline constexpr uint32_t kIoSize = 0x1000;
inline constexpr uint32_t kStack = 0xFFF000;      // A7 (supervisor)
inline constexpr uint32_t kUserStack = 0xFFE000;  // the other stack pointer

// Registers at a block's start. D7 is the index register (small, even, never
// written); A0-A2 and A6 point into work RAM, A4 into the I/O window, A5 into
// the program's data tables; A3 is scratch, used as an address only by the
// computed calls into earlier blocks, loaded just before.
inline constexpr uint32_t kRamBase[4] = {0xFF1000, 0xFF2000, 0xFF3000, 0xFF6000};  // A0, A1, A2, A6
inline constexpr uint32_t kIoPointer = kIoBase + 0x400;

inline constexpr uint32_t SizeMaskOf(int size) { return size == 0 ? 0xFF : size == 1 ? 0xFFFF : 0xFFFFFFFF; }

// Fixed small deterministic generator (splitmix64), the same on every host.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    // Values that find edges: zero, signs, carries, and plain noise.
    uint32_t Value() {
        switch (Below(8)) {
            case 0: return 0;
            case 1: return 0xFFFFFFFFu >> Below(32);
            case 2: return uint32_t(1) << Below(32);
            case 3: return 0x80u << (8 * Below(4));
            case 4: return Below(10);
            default: return uint32_t(Next());
        }
    }
};

}  // namespace random_blocks
