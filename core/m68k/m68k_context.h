#pragma once
// The board's 68000: registers, unpacked flags, cycle bookkeeping and views of
// memory. Translated code reads and writes these fields by fixed offsets, so the
// layout is a contract: do not reorder, and add nothing between the flag bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/m68k/m68k_bus.h"

// The interpreter's accessors and operand decoding are forced inline in
// optimised builds, so that handlers built for one size and addressing mode
// keep only their own path. Unoptimised and sanitizer builds leave it to the
// compiler: forced there, the handlers' instrumented code grows far too large.
// So do translations that only tests run (QUILLMAR_M68K_NO_FORCED_INLINE): a
// routine of thousands of blocks takes minutes and gigabytes to compile forced.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAR_M68K_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAR_M68K_SANITIZED 1
#endif
#if defined(__OPTIMIZE__) && !defined(QUILLMAR_M68K_SANITIZED) && !defined(QUILLMAR_M68K_NO_FORCED_INLINE)
#define QUILLMAR_M68K_INLINE [[gnu::always_inline]] inline
#else
#define QUILLMAR_M68K_INLINE inline
#endif

namespace quillmar {

struct StateStream;

// Operand size of every 68000 operation.
enum SizeIndex : uint8_t { SizeByte = 0, SizeWord = 1, SizeLong = 2 };
inline constexpr uint32_t SizeMask[3] = {0xFFu, 0xFFFFu, 0xFFFFFFFFu};
inline constexpr uint32_t SizeSign[3] = {0x80u, 0x8000u, 0x80000000u};
inline constexpr uint32_t SizeBytes[3] = {1, 2, 4};

// Bits 3-4 of a register shift, bits 9-10 of a memory shift.
enum ShiftKind : uint8_t { ShiftArithmetic = 0, ShiftLogical = 1, ShiftRotateExtend = 2, ShiftRotate = 3 };

enum OperandKind : uint8_t {
    DataRegister = 0,
    AddressRegister = 1,
    DataMemory = 2,
    ProgramMemory = 3,  // PC-relative: read in program space, never written
    Immediate = 4,      // never written
};

// A decoded effective address: a register number, an address or a value.
struct Operand {
    uint8_t kind;
    uint32_t value;
};

// The program counter holds 24 bits, as the processor's does: every load keeps
// the low 24, so block look-ups and recorded entries see real addresses.
inline constexpr uint32_t kPcMask = 0xFFFFFF;

// Implemented SR bits and the value after reset.
inline constexpr uint16_t kSrImplemented = 0xA71F;
inline constexpr uint16_t kSrReset = 0x2700;

// The 68000's map as its memory helpers see it: work RAM from kWorkRamBase to
// the end of the 24-bit space; accesses below kWaitedBelow wait (arcade timing).
inline constexpr uint32_t kWorkRamBase = 0xFF0000;
inline constexpr uint32_t kWaitedBelow = 0x500000;
// Above every 24-bit address: no access is in place.
inline constexpr uint32_t kNoRamInPlace = 0x1000000;

struct M68KContext {
    uint32_t d[8] = {};
    uint32_t a[8] = {};  // a[7] is always the active stack pointer
    uint32_t otherSp = 0;
    uint32_t pc = 0;
    // Five consecutive bytes, C V Z N X: translated code stores two or four at once.
    uint8_t flagC = 0;
    uint8_t flagV = 0;
    uint8_t flagZ = 0;
    uint8_t flagN = 0;
    uint8_t flagX = 0;
    uint8_t supervisor = 0;
    uint8_t trace = 0;
    uint8_t interruptMask = 0;
    uint8_t stopped = 0;
    uint64_t cycles = 0;
    uint32_t waitStates = 0;
    uint64_t waitTotal = 0;
    int32_t wordsFetched = 0;
    uint64_t deadline = 0;
    struct RewriteWait {
        uint64_t cyclesLeft = 0;
        uint32_t pc = 0;
        uint32_t a7 = 0;
        uint32_t clearOffset = 0;  // work-RAM byte cleared when the wait ends; 0 = none
        uint8_t active = 0;
    } rewriteWait;
    uint32_t callDepth = 0;
    // In a Native run, the translated routine at each even address below
    // nativeLimit (null where none starts): a computed call or jump of
    // translated code enters it directly, as the run loop would.
    void (*const* nativeRoutines)(M68KContext&) = nullptr;
    uint32_t nativeLimit = 0;
    M68KBus* bus = nullptr;
    uint8_t* workRam = nullptr;
    uint8_t* videoRam = nullptr;
    uint32_t videoRamSize = 0;
    const uint8_t* programRom = nullptr;
    const uint8_t* opcodes = nullptr;
    uint32_t programSize = 0;
    uint8_t recordEntries = 0;
    std::vector<uint32_t> entries;
    uint64_t interpreted = 0;
    uint32_t watchLow = 1;  // low > high: no watch
    uint32_t watchHigh = 0;
    uint32_t instructionPc = 0;
    uint8_t pendingLevel = 0;
    uint32_t instructionCycles = 0;
    uint8_t pcChanged = 0;
    // Where the interpreter reaches memory past the bus: work RAM from
    // ramInPlaceFrom up, the program images below programInPlaceBelow. At these
    // values every access goes to the bus; ReachMemoryInPlace sets them.
    uint32_t ramInPlaceFrom = kNoRamInPlace;
    uint32_t programInPlaceBelow = 0;

    // --- shared by every executor -------------------------------------------------

    // Arcade timing: accesses below kWaitedBelow or with bit 23 set cost waitStates.
    void ChargeWait(uint32_t address) {
        if (waitStates != 0 && ((address & 0xFFFFFF) < kWaitedBelow || (address & 0x800000) != 0)) {
            cycles += waitStates;
            waitTotal += waitStates;
        }
    }
    // A charge made without the address test.
    void ChargeWaitAlways(uint32_t count = 1) {
        cycles += uint64_t(waitStates) * count;
        waitTotal += uint64_t(waitStates) * count;
    }

    uint16_t StatusRegister() const;
    void SetSR(uint16_t sr);
    void Exception(uint32_t vector, uint32_t returnPc, int32_t level);
    bool TakeInterrupt();
    uint16_t PopWord();
    uint32_t PopLong();
    uint32_t ReadSized(uint32_t address, SizeIndex size);
    uint32_t FetchSized(uint32_t address, SizeIndex size);
    void WriteWatched(uint32_t address, SizeIndex size, uint32_t value);
    // Where `bytes` bytes from `address` (even) lie in work RAM reached in
    // place, with no wait to charge and, for writes, none watched: a run of
    // accesses (MOVEM) goes straight to the view. Null where they do not.
    uint8_t* WorkRamRun(uint32_t address, uint32_t bytes, bool write);
    void Reset();
    void Serialize(StateStream& stream);
    // Lets the interpreter read and write work RAM, and read the program
    // images, through the context's views instead of the bus: for a bus that
    // does nothing else with those accesses. A bus that watches them (a test's
    // hooks) leaves this off. The views must be set first.
    void ReachMemoryInPlace(bool on);

    // --- flag arithmetic (m68k_flags.h) --------------------------------------------
    // The inline members live in m68k_access.h, m68k_flags.h and
    // effective_address.h; m68k_interpreter.h gathers them.
    uint32_t AddFlags(uint32_t dst, uint32_t src, SizeIndex size, bool useX, bool stickyZ);
    uint32_t SubFlags(uint32_t dst, uint32_t src, SizeIndex size, bool useX, bool stickyZ, bool setX);
    uint8_t BcdArith(bool add, uint8_t src, uint8_t dst);
    uint32_t ShiftFlags(ShiftKind kind, bool left, uint32_t value, uint32_t count, SizeIndex size);
    // N and Z from the result, V = C = 0, X kept.
    void LogicFlags(uint32_t result, SizeIndex size);

    // --- interpreter ----------------------------------------------------------------
    // Memory at 24-bit addresses, even for words and longs (m68k_access.h).
    uint16_t ProgramWord(uint32_t address);
    uint8_t DataByte(uint32_t address);
    uint16_t DataWord(uint32_t address);
    uint32_t DataLong(uint32_t address);
    void StoreByte(uint32_t address, uint8_t value);
    void StoreWord(uint32_t address, uint16_t value);
    void StoreLong(uint32_t address, uint32_t value);
    uint16_t NextWord();
    uint32_t NextLong();
    void Execute(uint16_t opcode);
    void Step();
    uint32_t IndexedAddress(uint32_t base);
    uint32_t ReadOperand(Operand operand, SizeIndex size);
    void WriteOperand(Operand operand, SizeIndex size, uint32_t value);
    void IllegalInstruction(uint16_t opcode, uint32_t pc);
    // RTE without its time: the interpreter and translated code add their own.
    void ReturnFromException();
};

static_assert(offsetof(M68KContext, flagV) == offsetof(M68KContext, flagC) + 1);
static_assert(offsetof(M68KContext, flagZ) == offsetof(M68KContext, flagC) + 2);
static_assert(offsetof(M68KContext, flagN) == offsetof(M68KContext, flagC) + 3);
static_assert(offsetof(M68KContext, flagX) == offsetof(M68KContext, flagC) + 4);

// Number of set bits: multiply times and MOVEM register counts.
// Plain arithmetic: without a popcount instruction in the target the builtin is a call.
inline uint32_t PopCount16(uint16_t value) {
    uint32_t v = value;
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return (v + (v >> 8)) & 0x1Fu;
}

}  // namespace quillmar
