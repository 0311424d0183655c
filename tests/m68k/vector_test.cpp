// Runs the MC68000 single-step vectors through the interpreter: registers, SR,
// PC, memory and cycles must match on every test; where the board's own timing
// differs from the real processor's (RuleFor), its exact figure is expected.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/m68k/m68k_interpreter.h"
#include "tests/m68k/test_bus.h"

namespace {

using m68ktest::TestBus;
using quillmar::M68KContext;

bool IsValidBcd(uint8_t v) { return (v & 0xF) <= 9 && (v >> 4) <= 9; }

// Effective-address time of a word operand, by mode and register, as the
// processor's timing table gives it.
uint32_t WordEaTime(uint32_t mode, uint32_t reg) {
    static constexpr uint32_t kByMode[7] = {0, 0, 4, 4, 6, 8, 10};
    static constexpr uint32_t kByReg[5] = {8, 12, 8, 10, 4};  // abs.W abs.L d16(PC) d8(PC,Xn) #imm
    return mode < 7 ? kByMode[mode] : kByReg[reg];
}

// The address of a memory operand of the given byte size, from the state
// before the instruction (modes 2 to 7; -(An) steps A7 by two for a byte).
uint32_t OperandAddress(uint32_t mode, uint32_t reg, uint32_t bytes, const M68KContext& before, const TestBus& bus) {
    const uint32_t extension = (before.pc + 2) & 0xFFFFFF;
    const uint16_t e = bus.DataWord(extension);
    const auto indexed = [&](uint32_t base) {
        const uint32_t x = (e & 0x8000) ? before.a[(e >> 12) & 7] : before.d[(e >> 12) & 7];
        return base + uint32_t(int32_t(int8_t(e & 0xFF))) + ((e & 0x800) ? x : uint32_t(int32_t(int16_t(x))));
    };
    uint32_t address = 0;
    switch (mode) {
        case 2:
        case 3: address = before.a[reg]; break;
        case 4: address = before.a[reg] - (bytes == 1 && reg == 7 ? 2 : bytes); break;
        case 5: address = before.a[reg] + uint32_t(int32_t(int16_t(e))); break;
        case 6: address = indexed(before.a[reg]); break;
        default:
            switch (reg) {
                case 0: address = uint32_t(int32_t(int16_t(e))); break;
                case 1: address = uint32_t(e) << 16 | bus.DataWord(extension + 2); break;
                case 2: address = extension + uint32_t(int32_t(int16_t(e))); break;
                default: address = indexed(extension); break;
            }
    }
    return address & 0xFFFFFF;
}

// The word operand of a DIVU/DIVS/CHK: the register, the immediate word or the
// memory word its effective address names.
uint16_t WordSource(uint16_t op, const M68KContext& before, const TestBus& bus) {
    const uint32_t mode = (op >> 3) & 7, reg = op & 7;
    if (mode == 0) return uint16_t(before.d[reg]);
    if (mode == 7 && reg == 4) return bus.DataWord((before.pc + 2) & 0xFFFFFF);
    return bus.DataWord(OperandAddress(mode, reg, 2, before, bus) & 0xFFFFFE);
}

// The byte operands of ABCD/SBCD/NBCD.
std::vector<uint8_t> BcdOperands(uint16_t op, const M68KContext& before, const TestBus& bus) {
    const uint32_t rx = (op >> 9) & 7, ry = op & 7;
    if ((op & 0xFFC0) == 0x4800) {  // NBCD
        const uint32_t mode = (op >> 3) & 7;
        if (mode == 0) return {uint8_t(before.d[ry])};
        return {bus.data[OperandAddress(mode, ry, 1, before, bus)]};
    }
    if (!(op & 8)) return {uint8_t(before.d[ry]), uint8_t(before.d[rx])};
    // -(Ay),-(Ax): the source is stepped first, so with one register the destination lies below it.
    const auto step = [](uint32_t r) { return r == 7 ? 2u : 1u; };
    const uint32_t source = before.a[ry] - step(ry);
    const uint32_t destination = (rx == ry ? source : before.a[rx]) - step(rx);
    return {bus.data[source & 0xFFFFFF], bus.data[destination & 0xFFFFFF]};
}

// Whether a CHK traps, by its operands.
bool ChkTraps(uint16_t op, const M68KContext& before, const TestBus& bus) {
    const int16_t d = int16_t(before.d[(op >> 9) & 7]);
    const int16_t bound = int16_t(WordSource(op, before, bus));
    return d < 0 || d > bound;
}

// Where the board's time differs from the real processor's, the board's own
// figure: the real time plus the listed form's delta, or for CHK, DIVU and DIVS
// the board's formula. Every other form must match the real time exactly.
struct CycleRule {
    int delta = 0;      // board minus real processor
    long formula = -1;  // the board's own time, when it does not follow from the real one
};

CycleRule RuleFor(uint16_t op, const M68KContext& before, const TestBus& bus) {
    CycleRule rule;
    const uint32_t top = op >> 12, mode = (op >> 3) & 7, reg = op & 7, size = (op >> 6) & 3;
    const bool longImmOrReg = mode <= 1 || (mode == 7 && reg == 4);
    if (top >= 1 && top <= 3 && ((op >> 6) & 7) == 4) rule.delta = 2;         // MOVE to -(An)
    if (top == 5 && size < 2 && !(op & 0x100) && mode >= 2) rule.delta = 4;   // ADDQ.b/.w to memory
    if (top == 9 && size < 2 && (op & 0x138) == 0x100) rule.delta = 2;        // SUBX.b/.w Dy,Dx
    if (top == 0xB && size < 3 && (op & 0x100) && mode == 0) rule.delta = 4;  // EOR Dn,Dm
    if ((top == 0x8 || top == 0x9 || top == 0xC || top == 0xD) && size == 2 && !(op & 0x100) && longImmOrReg &&
        (op & 0x1F0) != 0x100)
        rule.delta = -2;  // ADD/SUB/AND/OR.l from Dn, An, #imm
    if ((top == 0x9 || top == 0xD) && size == 3 && (op & 0x100) && longImmOrReg) rule.delta = -2;  // ADDA/SUBA.l
    if ((op & 0xFF80) == 0x4C80 && mode != 3) rule.delta = 4;  // MOVEM memory to registers
    if ((op & 0xFFF0) == 0x4E40) rule.delta = 4;               // TRAP
    if (top == 0 && mode == 0 && ((op >> 6) & 3) != 0 && ((op & 0x100) || ((op >> 9) & 7) == 4)) {
        const uint32_t number = (op & 0x100) ? before.d[(op >> 9) & 7] : bus.DataWord((before.pc + 2) & 0xFFFFFE);
        if ((number & 31) < 16) rule.delta = 2;  // BCHG/BCLR/BSET Dn, bit number below 16
    }
    // BTST Dn,#imm: the published table's 4 + EA (8); the real processor takes 10.
    if ((op & 0xF1FF) == 0x013C) rule.delta = -2;

    if ((op & 0xF1C0) == 0x4180) {  // CHK: 10 + EA, or 40 + EA when it traps
        const long ea = long(WordEaTime(mode, reg));
        rule.formula = ChkTraps(op, before, bus) ? 40 + ea : 10 + ea;
    }
    if ((op & 0xF0C0) == 0x80C0) {  // DIVU 140 + EA, DIVS 158 + EA; by zero 42 whatever the EA
        const long ea = long(WordEaTime(mode, reg));
        const bool zero = WordSource(op, before, bus) == 0;
        rule.formula = zero ? 42 : ((op & 0x100) ? 158 : 140) + ea;
    }
    return rule;
}

struct Totals {
    long run = 0, failed = 0;
};

uint32_t U(const nlohmann::json& v) { return v.get<uint32_t>(); }

// With inPlace, the interpreter reads work RAM and the first megabyte of the
// image, and writes work RAM, past the bus: those writes are not noted, so the
// caller clears work RAM after such a run.
bool RunTest(const nlohmann::json& test, TestBus& bus, bool inPlace, std::string& why) {
    const auto& init = test["initial"];
    const auto& fin = test["final"];
    bus.Clear();
    for (const auto& cell : init["ram"]) bus.Write8(U(cell[0]) & 0xFFFFFF, uint8_t(U(cell[1])));

    M68KContext cpu;
    cpu.bus = &bus;
    if (inPlace) {
        cpu.workRam = bus.data.data() + TestBus::kWorkRam;
        cpu.programRom = bus.data.data();
        cpu.opcodes = bus.data.data();
        cpu.programSize = TestBus::kProgramSize;
        cpu.ReachMemoryInPlace(true);
    }
    for (int i = 0; i < 8; ++i) cpu.d[i] = U(init["d"][i]);
    for (int i = 0; i < 7; ++i) cpu.a[i] = U(init["a"][i]);
    const uint16_t sr = uint16_t(U(init["sr"]));
    const bool s = (sr & 0x2000) != 0;
    cpu.supervisor = s;
    cpu.a[7] = s ? U(init["ssp"]) : U(init["usp"]);
    cpu.otherSp = s ? U(init["usp"]) : U(init["ssp"]);
    cpu.SetSR(sr);
    cpu.pc = U(init["pc"]);
    const M68KContext before = cpu;
    const uint16_t op = bus.DataWord(cpu.pc & 0xFFFFFE);
    // Everything the allowances depend on is taken from the state before the instruction.
    const CycleRule rule = RuleFor(op, before, bus);
    const bool bcd = (op & 0xB1F0) == 0x8100 || (op & 0xFFC0) == 0x4800;
    const bool chk = (op & 0xF1C0) == 0x4180;
    const bool chkTrapped = chk && ChkTraps(op, before, bus);
    bool compareResults = true;
    if (bcd) {
        for (uint8_t v : BcdOperands(op, before, bus)) compareResults = compareResults && IsValidBcd(v);
    }

    const uint32_t cycles = quillmar::InterpretOne(&cpu, cpu.pc);

    // BCD forms: results are compared only for valid digits, V never.
    uint16_t srMask = bcd ? 0xFFFD : 0xFFFF;
    // CHK: X of the flags, and N when it traps (the real processor changes the others its own way).
    if (chk) srMask = chkTrapped ? 0xFFF8 : 0xFFF0;

    char line[256];
    const bool su = cpu.supervisor;
    const uint32_t usp = su ? cpu.otherSp : cpu.a[7];
    const uint32_t ssp = su ? cpu.a[7] : cpu.otherSp;
    if (compareResults) {
        for (int i = 0; i < 8; ++i) {
            if (cpu.d[i] != U(fin["d"][i])) {
                std::snprintf(line, sizeof line, "D%d %08X expected %08X", i, cpu.d[i], U(fin["d"][i]));
                why = line;
                return false;
            }
        }
    } else {
        srMask &= 0xFFE0;
    }
    for (int i = 0; i < 7; ++i) {
        if (cpu.a[i] != U(fin["a"][i])) {
            std::snprintf(line, sizeof line, "A%d %08X expected %08X", i, cpu.a[i], U(fin["a"][i]));
            why = line;
            return false;
        }
    }
    if (usp != U(fin["usp"]) || ssp != U(fin["ssp"])) {
        std::snprintf(line, sizeof line, "USP %08X SSP %08X expected %08X %08X", usp, ssp, U(fin["usp"]),
                      U(fin["ssp"]));
        why = line;
        return false;
    }
    if ((cpu.StatusRegister() & srMask) != (U(fin["sr"]) & srMask)) {
        std::snprintf(line, sizeof line, "SR %04X expected %04X", cpu.StatusRegister(), U(fin["sr"]));
        why = line;
        return false;
    }
    if (cpu.pc != U(fin["pc"])) {
        std::snprintf(line, sizeof line, "PC %06X expected %06X", cpu.pc, U(fin["pc"]));
        why = line;
        return false;
    }
    if (compareResults) {
        // A CHK that traps stacks its SR: again only X and N of the flags are compared.
        const uint32_t stackedFlags = (ssp + 1) & 0xFFFFFF;
        for (const auto& cell : fin["ram"]) {
            const uint32_t address = U(cell[0]) & 0xFFFFFF;
            const uint8_t mask = (chkTrapped && address == stackedFlags) ? 0xF8 : 0xFF;
            if ((bus.data[address] & mask) != (U(cell[1]) & mask)) {
                std::snprintf(line, sizeof line, "RAM %06X %02X expected %02X", address, bus.data[address], U(cell[1]));
                why = line;
                return false;
            }
        }
    }
    const long real = long(U(test["cycles"]));
    const long expected = rule.formula >= 0 ? rule.formula : real + rule.delta;
    if (long(cycles) != expected) {
        std::snprintf(line, sizeof line, "cycles %u expected %ld (real %ld)", cycles, expected, real);
        why = line;
        return false;
    }
    return true;
}

bool RunFile(const std::filesystem::path& path, TestBus& bus, Totals& totals) {
    gzFile file = gzopen(path.string().c_str(), "rb");
    if (!file) {
        std::printf("%s: cannot open\n", path.filename().string().c_str());
        return false;
    }
    std::string text;
    char buffer[1 << 16];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    gzclose(file);

    long run = 0, failed = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            const auto test = nlohmann::json::parse(text.begin() + long(start), text.begin() + long(end));
            // Every test twice: every access through the bus, then memory in place.
            for (bool inPlace : {false, true}) {
                std::string why;
                ++run;
                const bool passed = RunTest(test, bus, inPlace, why);
                if (inPlace) std::fill(bus.data.begin() + TestBus::kWorkRam, bus.data.end(), uint8_t(0));
                if (!passed && ++failed <= 12) {
                    std::printf("  FAIL %s%s: %s\n", test["name"].get<std::string>().c_str(),
                                inPlace ? " (memory in place)" : "", why.c_str());
                }
            }
        }
        start = end + 1;
    }
    std::printf("%s: %ld run, %ld failed\n", path.filename().string().c_str(), run, failed);
    totals.run += run;
    totals.failed += failed;
    return run > 0;
}

}  // namespace

int main() {
    const char* env = std::getenv("TOLVEK_M68K_VECTORS");
    const std::filesystem::path folder = env && *env ? env : TOLVEK_M68K_VECTORS_DEFAULT;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 9 && name.compare(name.size() - 9, 9, ".jsonl.gz") == 0) files.push_back(entry.path());
    }
    if (error || files.empty()) {
        std::printf("no 68000 vectors in %s\n", folder.string().c_str());
        std::printf("m68k vectors: 0 passed, 1 failed\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    // One image for both spaces, as the vectors hold one; the bytes a vector
    // wrote are cleared before the next instead of the whole.
    TestBus bus;
    bus.NoteWrites();
    Totals totals;
    long broken = 0;
    for (const auto& path : files) {
        if (!RunFile(path, bus, totals)) ++broken;
    }
    std::printf("m68k vectors: %ld passed, %ld failed\n", totals.run - totals.failed, totals.failed + broken);
    return totals.failed + broken == 0 ? 0 : 1;
}
