// The task-switching fixture (task_switch.s) under scheduled interrupts of
// levels 2, 4 and 6 over two million cycles: translated code leaves the same
// context as Blocks mode after every slice, and the same memory and I/O log,
// at wait states 0 and 1.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/base/files.h"
#include "task_switch_symbols.h"
#include "tests/translate_data/fixture_translation.h"
#include "tests/translate_data/slice_runner.h"

namespace translate_test {
namespace {

using quillmar::RunMode;

// Counters in work RAM (task_switch.s).
constexpr uint32_t kSwitches = 0xFF0004, kIrqs = 0xFF0008, kSyscalls = 0xFF0010;

uint32_t Long(const std::vector<uint8_t>& ram, uint32_t at) {
    at &= 0xFFFF;
    return uint32_t(ram[at]) << 24 | uint32_t(ram[at + 1]) << 16 | uint32_t(ram[at + 2]) << 8 | ram[at + 3];
}

TEST(TaskSwitching, NativeEqualsBlocksAfterEverySlice) {
    quillmar::SetActiveTranslation(FixtureTranslation());
    EXPECT_EQ(quillmar::HasTranslatedM68K(), kFixtureTranslated);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(quillmar::ReadFile(TASK_SWITCH_BIN, image, &error)) << error;
    SliceSchedule schedule;
    schedule.seed = 0x7A5C;
    schedule.levels = {2, 4, 6};
    for (uint32_t ws = 0; ws < 2; ++ws) {
        SCOPED_TRACE("wait states " + std::to_string(ws));
        const SliceRun blocks = RunSlices(image, RunMode::Blocks, ws, schedule);
        const SliceRun native = RunSlices(image, RunMode::Native, ws, schedule);
        // The fixture did what it is for: tasks switched, interrupts and system calls came.
        EXPECT_GT(Long(blocks.work, kSwitches), 100u);
        EXPECT_GT(Long(blocks.work, kIrqs), 50u);
        EXPECT_GT(Long(blocks.work, kSyscalls), 50u);
        EXPECT_GT(blocks.log.size(), 100u);
        for (const Snapshot& s : blocks.slices) ASSERT_NE(s.pc, task_switch::Broken) << "a task lost its registers";

        ASSERT_EQ(blocks.slices.size(), native.slices.size());
        for (size_t i = 0; i < blocks.slices.size(); ++i)
            ASSERT_TRUE(blocks.slices[i] == native.slices[i])
                << "slice " << i << ": pc " << std::hex << blocks.slices[i].pc << " / " << native.slices[i].pc;
        EXPECT_EQ(blocks.ramHashes, native.ramHashes);
        EXPECT_TRUE(blocks.work == native.work);
        ASSERT_EQ(blocks.log.size(), native.log.size());
        for (size_t i = 0; i < blocks.log.size(); ++i) {
            IoAccess a = blocks.log[i], b = native.log[i];
            if (ws != 0) a.cycles = b.cycles = 0;  // a stamp may lag by the pending program-fetch waits
            ASSERT_TRUE(a == b) << "I/O access " << i;
        }
    }
}

// What the translator left to the interpreter, from the last line of a listing.
std::string InterpretedLine(const std::string& listing) {
    std::ifstream in(listing);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// The task-switching fixture and the synthetic set's program use only
// instructions the translator prints itself.
TEST(TaskSwitching, NothingIsLeftToTheInterpreter) {
    for (const char* name : {"task_switch", "tvtest"}) {
        const std::string listing = std::string(GENERATED_DIR) + "/" + name + "/" + name + "_listing.txt";
        EXPECT_EQ(InterpretedLine(listing), "# instructions left to the interpreter: 0") << listing;
    }
}

}  // namespace
}  // namespace translate_test
