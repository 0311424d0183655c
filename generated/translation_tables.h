#pragma once
// The descriptor that links a translated program into a game program: the block
// tables of both processors. The runtime finds translated code only through it.
// A build without translated code carries the same descriptor with every count 0.
#include <cstdint>

namespace quillmar {

struct M68KContext;
struct Z80Context;

using TranslatedRoutine = void (*)(M68KContext&);
using SoundRoutine = void (*)(Z80Context&);

struct BlockEntry {
    uint32_t address;           // even, 24-bit: the block's first instruction
    TranslatedRoutine routine;  // the routine to call with the PC set here
    // Its copy for a board without wait states, where it has one (null: routine).
    TranslatedRoutine withoutWaits = nullptr;
};

struct BlockRange {
    uint32_t start;  // == the entry row's address
    uint32_t end;    // exclusive
};

struct Z80BlockEntry {
    uint16_t address;
    uint8_t reserved[6];
    SoundRoutine routine;
};
static_assert(sizeof(Z80BlockEntry) == 16);

struct Z80BlockRange {
    uint16_t start;
    uint16_t end;  // exclusive; a block never ends at 0x10000
};
static_assert(sizeof(Z80BlockRange) == 4);

template <typename Row>
struct TableSpan {
    const Row* rows;
    uint64_t count;  // a span whose count is 0 is never read
};

struct TranslationTables {
    TableSpan<BlockEntry> blockEntries;
    TableSpan<BlockRange> blockRanges;
    TableSpan<uint32_t> hookAddresses;
    TableSpan<Z80BlockEntry> z80BlockEntries;
    TableSpan<Z80BlockRange> z80BlockRanges;
};

// The descriptor of a build with no translated code.
inline constexpr TranslationTables kNoTranslation{};

// The translation the run loops use: the set profile's, installed at start-up
// before the first frame; kNoTranslation until then. A program that runs
// several boards of different programs (the benchmarks) installs each one's
// before running it.
const TranslationTables& ActiveTranslation();
void SetActiveTranslation(const TranslationTables& tables);

bool HasTranslatedM68K();
bool HasTranslatedZ80();

}  // namespace quillmar
