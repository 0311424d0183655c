// pellast as a whole: it refuses tables that break their rules, writes the
// same bytes for the same input, fails on a set that does not load, and tags
// each routine's data accesses in the listing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/base/files.h"
#include "tools/pellast/analyse.h"
#include "tools/pellast/emit/emit_routine.h"
#include "tools/pellast/emit/register_use.h"
#include "tools/pellast/output.h"
#include "tools/pellast/pipeline.h"
#include "tools/pellast/routine_check.h"
#include "tools/pellast/tables_check.h"

namespace {

using pellast::TableRow;

struct BadTable {
    const char* fault;
    std::vector<TableRow> rows;
    std::set<uint32_t> routines;
};

// GoogleTest and CTest name each case by this text: the fault, then the rows'
// spans, as two tables share one fault.
void PrintTo(const BadTable& bad, std::ostream* out) {
    *out << bad.fault << ':' << std::hex;
    for (const TableRow& row : bad.rows) *out << ' ' << row.start << '-' << row.end;
}

const BadTable kBadTables[] = {
    {"not sorted", {{0x104, 0x106, 0x104, {0x104}}, {0x100, 0x102, 0x100, {0x100}}}, {0x100, 0x104}},
    {"not sorted", {{0x100, 0x102, 0x100, {0x100}}, {0x100, 0x104, 0x100, {0x100}}}, {0x100}},
    {"odd address", {{0x100, 0x103, 0x100, {0x100}}}, {0x100}},
    {"outside the address space", {{0x1000000, 0x1000002, 0x1000000, {0x1000000}}}, {0x1000000}},
    {"end not above start", {{0x100, 0x100, 0x100, {0x100}}}, {0x100}},
    {"names no routine", {{0x100, 0x102, 0x200, {0x100}}}, {0x100}},
    {"no block at its entry", {{0x100, 0x102, 0x100, {0x100}}}, {0x100, 0x200}},
    {"runs through the start of block 000104",
     {{0x100, 0x108, 0x100, {0x100, 0x104, 0x106}}, {0x104, 0x106, 0x104, {0x104}}},
     {0x100, 0x104}},
};

class RefusedTables : public ::testing::TestWithParam<BadTable> {};

TEST_P(RefusedTables, TheCheckNamesTheFault) {
    const BadTable& bad = GetParam();
    const std::vector<std::string> faults = pellast::CheckTables(bad.rows, bad.routines, pellast::TableRules{});
    ASSERT_FALSE(faults.empty()) << bad.fault;
    bool named = false;
    for (const std::string& f : faults) named = named || f.find(bad.fault) != std::string::npos;
    EXPECT_TRUE(named) << bad.fault << " not among " << faults.front();
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedTables, ::testing::ValuesIn(kBadTables));

std::string TempDir(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("pellast_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A plan whose two blocks break the rule that no block runs through another's
// start: nothing is written.
TEST(Pellast, WritesNothingForABadPlan) {
    pellast::Instruction nop1, nop2;
    nop1.address = 0x100;
    nop1.opcode = 0x4E71;
    nop1.length = 1;
    nop2 = nop1;
    nop2.address = 0x102;
    pellast::Plan plan;
    pellast::PlannedRoutine r;
    r.entry = 0x100;
    pellast::PlannedInstruction first, second;
    first.insn = &nop1;
    second.insn = &nop2;
    pellast::PlannedBlock whole{0x100, 0x104, {first, second}, false, {}};
    pellast::PlannedBlock inner{0x102, 0x104, {second}, false, {}};
    r.blocks = {whole, inner};
    plan.routines.push_back(r);
    const std::string dir = TempDir("bad");
    std::string message;
    EXPECT_FALSE(pellast::WriteTranslation(plan, {dir, "bad", 2}, message));
    EXPECT_NE(message.find("runs through the start of block 000102"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(quillmar::ReadFile(path, bytes)) << path;
    return bytes;
}

TEST(Pellast, SameInputSameBytes) {
    pellast::ProgramImage image;
    std::string message;
    ASSERT_TRUE(pellast::LoadRawImage(DIVISION_CASES_BIN, image, message)) << message;
    const std::string first = TempDir("first"), second = TempDir("second");
    pellast::TranslateOptions options;
    options.output = {first, "same", 3};
    ASSERT_TRUE(pellast::Translate(image, options));
    options.output.directory = second;
    ASSERT_TRUE(pellast::Translate(image, options));
    for (const std::string& name : pellast::OutputFiles(options.output)) {
        const std::vector<uint8_t> a = Bytes(first + "/" + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, Bytes(second + "/" + name)) << name;
    }
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

// The last look at a routine: the faults a family that cannot print an
// operand leaves, and brackets that do not pair.
TEST(Pellast, RoutineCheckFindsIncompleteCode) {
    const struct {
        const char* text;
        const char* fault;  // null: complete
    } kCases[] = {
        {"void R(M68KContext& c) {\n    c.a[0] = c.d[1];\n    { const uint32_t t = c.d[0]; }\n}\n", nullptr},
        {"void R(M68KContext& c) {\n    c.a[0] = ;\n}\n", "empty operand"},
        {"void R(M68KContext& c) {\n    const uint32_t at0 = ;\n}\n", "empty operand"},
        {"void R(M68KContext& c) {\n    WriteLong(&c, , 1u);\n}\n", "empty operand"},
        {"void R(M68KContext& c) {\n    c.d[0] = (c.d[1] + );\n}\n", "empty operand"},
        {"void R(M68KContext& c) {\n    c.d[0] = (c.d[1];\n}\n", "unpaired parentheses"},
        {"void R(M68KContext& c) {\n    if (c.flagZ) {\n}\n", "braces left open"},
        {"void R(M68KContext& c) {\n    c.d[0] = 1u;  // a comment (\n}\n", nullptr},
    };
    for (const auto& k : kCases) {
        const std::vector<std::string> faults = pellast::RoutineFaults(k.text);
        if (!k.fault) {
            EXPECT_TRUE(faults.empty()) << k.text << faults.front();
            continue;
        }
        ASSERT_FALSE(faults.empty()) << k.text;
        EXPECT_NE(faults.front().find(k.fault), std::string::npos) << faults.front();
    }
}

// The registers a routine holds in its own copy and stores back: every way
// printed code changes one counts as a write, a read or a comparison does not.
// A flag named is held and stored back, read or written.
TEST(Pellast, RegistersNamedInPrintedCode) {
    const struct {
        const char* text;
        uint32_t held;
        uint32_t written;
    } kCases[] = {
        {"    const uint32_t v0 = c.d[3];\n", 0x0008, 0},
        {"    c.a[0] = c.d[1];\n", 0x0102, 0x0100},
        {"    c.a[7] -= 4;\n    c.a[6] += 2;\n", 0xC000, 0xC000},
        {"    c.d[0] = (c.d[0] & ~0xFFu) | (v0 & 0xFFu);\n", 0x0001, 0x0001},
        {"    if (c.d[2] == 0u) goto b000400;\n    if (c.d[4] != c.a[4]) return;\n", 0x1014, 0},
        {"    x = (c.d[5] <= 3u) && (c.d[6] >= 1u);\n", 0x0060, 0},
        {"    ++c.d[1];\n    c.a[2]--;\n    c.d[3] <<= 1;\n    c.d[4] |= 8u;\n", 0x041A, 0x041A},
        {"    Use(&c.d[7], v & c.a[1]);\n", 0x0280, 0x0080},
        {"    ReadLongAt(&c, c.a[3], {0u, 0u});\n    c.pc = 0x400u;\n    c.flagZ = 1;\n", 0x040800, 0x040000},
        {"    if (c.flagN != c.flagV) goto b000400;\n    c.lazyZ = c.flagZ ^ 1u;\n", 0x0E0000, 0x0E0000},
        {"    HostArith(c, c.d[0], uint32_t(c.flagX)); c.flagC = 0;\n", 0x110001, 0x110000},
        {"    abc.d[1] = 0;\n    x.c.a[2] = 0;\n    c.d[8] = 0;\n    c.d[x] = 0;\n", 0, 0},
        {"    abc.flagC = 1;\n    c.flags = 0;\n    c.flagQ = 0;\n", 0, 0},
    };
    for (const auto& k : kCases) {
        const pellast::RegisterUse use = pellast::RegistersNamed(k.text);
        EXPECT_EQ(use.held, k.held) << k.text;
        EXPECT_EQ(use.written, k.written) << k.text;
    }
}

// Opcodes the processor does not define (LEA D0,A0; MOVEM.L A7,D0; PEA (A0)+)
// are left to the interpreter, which raises their exception: every routine
// is complete and the translation is written.
TEST(Pellast, UndefinedEncodingsAreLeftToTheInterpreter) {
    pellast::ProgramImage image;
    for (uint16_t w : {0x0000, 0x1000, 0x0000, 0x0008, 0x41C0, 0x4CCF, 0x0001, 0x4858, 0x4E75}) {
        image.opcodes.push_back(uint8_t(w >> 8));
        image.opcodes.push_back(uint8_t(w));
    }
    image.program = image.opcodes;
    const std::string dir = TempDir("undefined");
    pellast::TranslateOptions options;
    options.output = {dir, "undefined", 1};
    ASSERT_TRUE(pellast::Translate(image, options));
    const std::vector<uint8_t> shard = Bytes(dir + "/undefined_routines_00.cpp");
    const std::string text(shard.begin(), shard.end());
    EXPECT_TRUE(pellast::RoutineFaults(text).empty()) << text;
    EXPECT_NE(text.find("InterpretOne(&c, 0x8u);"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

// A name that is no identifier is refused before anything is written, the
// stage dumps included.
TEST(Pellast, BadNameWritesNothing) {
    pellast::ProgramImage image;
    std::string message;
    ASSERT_TRUE(pellast::LoadRawImage(DIVISION_CASES_BIN, image, message)) << message;
    const std::string dir = TempDir("name");
    std::filesystem::create_directories(dir + "/out/dump");
    pellast::TranslateOptions options;
    options.output = {dir + "/out", "../../escape", 2};
    options.dumpDirectory = dir + "/out/dump";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pellast::Translate(image, options));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not an identifier"), std::string::npos);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The listing's access tags come from what the emitter prints for each
// routine's data accesses: a fixed address by its region, any other address
// by the inline path that reaches work RAM in place; the return's pop is not
// a data access of the listing.
TEST(Pellast, AccessTagsFollowTheAddresses) {
    struct Row {
        const char* what;
        std::vector<uint16_t> words;  // the routine, ending in RTS
        std::set<std::string> tags;   // its access tags
    };
    const Row rows[] = {
        {"work RAM at a fixed address", {0x3039, 0x00FF, 0x0010}, {"ram-inline"}},        // move.w $FF0010,d0
        {"an address register", {0x2210}, {"ram-inline"}},                                // move.l (a0),d1
        {"the program ROM at a fixed address", {0x3439, 0x0000, 0x1000}, {"rom-read"}},   // move.w $1000,d2
        {"a read at a fixed address on the bus", {0x4A79, 0x0060, 0x0000}, {"busread"}},  // tst.w $600000
        {"a fixed write outside work RAM", {0x13C0, 0x0080, 0x0000}, {"buswrite"}},       // move.b d0,$800000
        {"a write to the program ROM", {0x33C0, 0x0000, 0x1000}, {"buswrite"}},           // move.w d0,$1000
        {"a PC-relative read", {0x303A, 0x0010}, {"fetchword"}},                          // move.w 16(pc),d0
        {"registers only", {0x7001}, {}},                                                 // moveq #1,d0
    };
    for (const Row& row : rows) {
        pellast::ProgramImage image;
        image.opcodes.assign(0x2000, 0);
        uint32_t at = 0x400;
        for (uint16_t word : row.words) {
            image.opcodes[at] = uint8_t(word >> 8);
            image.opcodes[at + 1] = uint8_t(word);
            at += 2;
        }
        image.opcodes[at] = 0x4E;  // rts
        image.opcodes[at + 1] = 0x75;
        image.program = image.opcodes;
        pellast::Decoder decoder(image);
        const pellast::Plan plan = pellast::PlanProgram(decoder, {0x400});
        std::map<uint32_t, std::vector<std::string>> emitted;
        for (const pellast::PlannedRoutine& r : plan.routines) pellast::EmitRoutine(r, &emitted[r.entry]);
        const std::string listing = pellast::Listing(plan, emitted);
        // The row of 000400: its constructs, less the flow's own tags.
        const size_t line = listing.find("\n000400 ");
        ASSERT_NE(line, std::string::npos) << row.what << "\n" << listing;
        std::istringstream fields(listing.substr(line + 1, listing.find('\n', line + 1) - line - 1));
        std::string entry, blocks, lowest, role, constructs;
        fields >> entry >> blocks >> lowest >> role >> constructs;
        std::set<std::string> tags;
        std::istringstream list(constructs);
        for (std::string tag; std::getline(list, tag, ',');) {
            if (tag != "rts" && tag != "-") tags.insert(tag);
        }
        EXPECT_EQ(tags, row.tags) << row.what;
    }
}

}  // namespace

namespace {

// What runs in place at one instruction of one routine's plan, and how many
// copies that routine holds in all.
struct InPlaceAt {
    std::vector<uint32_t> inPlace;
    size_t copies = 0;
};

template <typename Picks>
InPlaceAt FindInPlace(const pellast::Plan& plan, uint32_t entry, Picks picks) {
    InPlaceAt found;
    for (const pellast::PlannedRoutine& r : plan.routines) {
        if (r.entry != entry) continue;
        found.copies = r.inlined.size();
        for (const pellast::PlannedBlock& b : r.blocks) {
            for (const pellast::PlannedInstruction& p : b.instructions) {
                if (picks(p)) found.inPlace = p.inlined;
            }
        }
    }
    return found;
}

// Which computed calls run a copy of their callee in place: a JSR (An) whose
// routine loads the entry of a small routine into An, the routine leaving
// only by its RTS or a call of a constant address.
TEST(Pellast, ComputedCallsRunSmallRoutinesLoadedIntoTheirRegisterInPlace) {
    struct Row {
        const char* what;
        std::vector<uint16_t> loads;    // at 0x400, before jsr (a3); nop; rts
        std::vector<uint32_t> inPlace;  // the call's copies, by entry
    };
    const Row rows[] = {
        {"an absolute long address", {0x47F9, 0x0000, 0x0500}, {0x500}},                     // lea $500,a3
        {"an absolute short address", {0x47F8, 0x0500}, {0x500}},                            // lea $500.w,a3
        {"a PC-relative address", {0x47FA, 0x00FE}, {0x500}},                                // lea $500(pc),a3
        {"an immediate", {0x267C, 0x0000, 0x0500}, {0x500}},                                 // movea.l #$500,a3
        {"two routines", {0x47F9, 0x0000, 0x0600, 0x47F9, 0x0000, 0x0500}, {0x500, 0x600}},  // lea, lea
        {"another register", {0x49F9, 0x0000, 0x0500}, {}},                                  // lea $500,a4
        {"a routine that calls", {0x47F9, 0x0000, 0x0520}, {0x520}},
        {"a routine that calls through a register", {0x47F9, 0x0000, 0x0580}, {}},
        {"a routine too long", {0x47F9, 0x0000, 0x0540}, {}},
        {"no routine's entry", {0x47F9, 0x0000, 0x0502}, {}},
    };
    const auto put = [](pellast::ProgramImage& image, uint32_t at, const std::vector<uint16_t>& words) {
        for (uint16_t word : words) {
            image.opcodes[at] = uint8_t(word >> 8);
            image.opcodes[at + 1] = uint8_t(word);
            at += 2;
        }
    };
    for (const Row& row : rows) {
        pellast::ProgramImage image;
        image.opcodes.assign(0x2000, 0);
        std::vector<uint16_t> caller = row.loads;
        caller.insert(caller.end(), {0x4E93, 0x4E71, 0x4E75});  // jsr (a3); nop; rts
        put(image, 0x400, caller);
        put(image, 0x500, {0x7001, 0x4E75});          // moveq #1,d0; rts
        put(image, 0x520, {0x6100, 0xFFDE, 0x4E75});  // bsr.w $500; rts
        put(image, 0x540, std::vector<uint16_t>(24, 0x4E71));
        put(image, 0x570, {0x4E75});
        put(image, 0x580, {0x4E90, 0x4E75});                  // jsr (a0); rts
        put(image, 0x600, {0x5280, 0x6702, 0x5380, 0x4E75});  // addq.l #1,d0; beq.s +2; subq.l #1,d0; rts
        image.program = image.opcodes;
        pellast::Decoder decoder(image);
        const pellast::Plan plan = pellast::PlanProgram(decoder, {0x400, 0x500, 0x520, 0x540, 0x580, 0x600});
        const InPlaceAt found =
            FindInPlace(plan, 0x400, [](const pellast::PlannedInstruction& p) { return p.insn->opcode == 0x4E93; });
        EXPECT_EQ(found.inPlace, row.inPlace) << row.what;
        EXPECT_EQ(found.copies, row.inPlace.size()) << row.what;
    }
}

}  // namespace

namespace {

// Which RTS instructions run a copy of the routine they return to: the return
// points of the calls to their routine that are small routines' entries.
TEST(Pellast, ReturnsIntoSmallRoutinesRunThemInPlace) {
    struct Row {
        const char* what;
        std::vector<uint16_t> returnPoint;  // at 0x404, after bsr.w $500 at 0x400
        std::vector<uint32_t> seeds;
        std::vector<uint32_t> inPlace;  // what the RTS at 0x502 runs
    };
    const Row rows[] = {
        {"a small routine", {0x7001, 0x4E75}, {0x400, 0x404}, {0x404}},                     // moveq #1,d0; rts
        {"a block of the caller", {0x7001, 0x4E75}, {0x400}, {}},                           // the call comes back
        {"a routine that calls", {0x6100, 0x00FA, 0x4E75}, {0x400, 0x404}, {0x404}},        // bsr.w $500; rts
        {"a routine that calls through a register", {0x4E90, 0x4E75}, {0x400, 0x404}, {}},  // jsr (a0); rts
        {"a routine that jumps out", {0x6000, 0x00FA, 0x4E75}, {0x400, 0x404}, {}},         // bra.w $500
    };
    for (const Row& row : rows) {
        pellast::ProgramImage image;
        image.opcodes.assign(0x2000, 0);
        std::vector<uint16_t> words = {0x6100, 0x00FE};  // bsr.w $500
        words.insert(words.end(), row.returnPoint.begin(), row.returnPoint.end());
        uint32_t at = 0x400;
        for (uint16_t word : words) {
            image.opcodes[at] = uint8_t(word >> 8);
            image.opcodes[at + 1] = uint8_t(word);
            at += 2;
        }
        image.opcodes[0x500] = 0x72;  // moveq #2,d1
        image.opcodes[0x501] = 0x02;
        image.opcodes[0x502] = 0x4E;  // rts
        image.opcodes[0x503] = 0x75;
        image.program = image.opcodes;
        pellast::Decoder decoder(image);
        const pellast::Plan plan = pellast::PlanProgram(decoder, row.seeds);
        const InPlaceAt found =
            FindInPlace(plan, 0x500, [](const pellast::PlannedInstruction& p) { return p.insn->address == 0x502; });
        EXPECT_EQ(found.inPlace, row.inPlace) << row.what;
        EXPECT_EQ(found.copies, row.inPlace.size()) << row.what;
    }
}

}  // namespace

namespace {

// Which calls of a constant address run a copy of their callee in place: those
// that leave, their return point being another routine's entry, to a small
// routine other than their own.
TEST(Pellast, CallsThatLeaveRunSmallCalleesInPlace) {
    struct Row {
        const char* what;
        std::vector<uint16_t> caller;  // at 0x400
        std::vector<uint16_t> callee;  // at 0x500
        std::vector<uint32_t> seeds;
        std::vector<uint32_t> inPlace;  // what the call at 0x400 runs
    };
    const std::vector<uint16_t> bsr = {0x6100, 0x00FE};          // bsr.w $500
    const std::vector<uint16_t> jsr = {0x4EB9, 0x0000, 0x0500};  // jsr $500
    const std::vector<uint16_t> small = {0x7001, 0x4E75};        // moveq #1,d0; rts
    std::vector<uint16_t> tooLong(24, 0x4E71);                   // nop x 24; rts
    tooLong.push_back(0x4E75);
    const Row rows[] = {
        {"a small callee", bsr, small, {0x400, 0x404}, {0x500}},
        {"by JSR", jsr, small, {0x400, 0x406}, {0x500}},
        {"a return point of the caller's", bsr, small, {0x400}, {}},                            // the call comes back
        {"a callee that calls", bsr, {0x6100, 0x00FE, 0x4E75}, {0x400, 0x404}, {0x500}},        // bsr.w $600; rts
        {"a callee that calls through a register", bsr, {0x4E90, 0x4E75}, {0x400, 0x404}, {}},  // jsr (a0); rts
        {"a callee that jumps out", bsr, {0x6000, 0xFF02}, {0x400, 0x404}, {}},                 // bra.w $404
        {"a callee too long", bsr, tooLong, {0x400, 0x404}, {}},
        {"its own entry", {0x6100, 0xFFFE}, small, {0x400, 0x404}, {}},  // bsr.w $400
    };
    for (const Row& row : rows) {
        pellast::ProgramImage image;
        image.opcodes.assign(0x2000, 0);
        const auto put = [&image](uint32_t at, const std::vector<uint16_t>& words) {
            for (uint16_t word : words) {
                image.opcodes[at] = uint8_t(word >> 8);
                image.opcodes[at + 1] = uint8_t(word);
                at += 2;
            }
        };
        std::vector<uint16_t> caller = row.caller;
        caller.insert(caller.end(), {0x4E71, 0x4E71, 0x4E75});  // the return point: nop; nop; rts
        put(0x400, caller);
        put(0x500, row.callee);
        put(0x600, {0x4E75});
        image.program = image.opcodes;
        pellast::Decoder decoder(image);
        const pellast::Plan plan = pellast::PlanProgram(decoder, row.seeds);
        const InPlaceAt found =
            FindInPlace(plan, 0x400, [](const pellast::PlannedInstruction& p) { return p.insn->address == 0x400; });
        EXPECT_EQ(found.inPlace, row.inPlace) << row.what;
        EXPECT_EQ(found.copies, row.inPlace.size()) << row.what;
    }
}

}  // namespace
