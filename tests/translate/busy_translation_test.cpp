// The busy load's translation (the program bench_translate measures), with the
// entries its recording run found: a run of three times the frames that
// recording was asked for (it goes on while new entries turn up), still
// recording, finds no place where the program goes on without a block, so
// none of its code runs interpreted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/run/run_m68k.h"
#include "tests/translate/log_bus.h"

namespace quillmar {
extern const TranslationTables kTranslation_busyload;
}

TEST(BusyLoadTranslation, ALongerRunRecordsNoNewEntry) {
    std::vector<uint8_t> image;
    std::string message;
    ASSERT_TRUE(quillmar::ReadFile(BUSY_BIN, image, &message)) << message;
    if (image.size() & 1) image.push_back(0);
    quillmar::SetActiveTranslation(quillmar::kTranslation_busyload);
    translate_test::LogBus bus;
    quillmar::M68KContext cpu;
    bus.Attach(cpu, image, image);
    cpu.Reset();
    cpu.recordEntries = 1;
    for (int frame = 0; frame < 30; ++frame) {
        cpu.pendingLevel = 2;
        for (int line = 0; line < 262; ++line) quillmar::RunM68K(cpu, cpu.cycles + 1024, quillmar::RunMode::Native);
        bus.log.clear();
    }
    // The round count at the start of work RAM: every job has run more than once.
    const uint32_t rounds =
        uint32_t(cpu.workRam[0]) << 24 | cpu.workRam[1] << 16 | cpu.workRam[2] << 8 | cpu.workRam[3];
    EXPECT_GE(rounds, 2u);
    std::sort(cpu.entries.begin(), cpu.entries.end());
    cpu.entries.erase(std::unique(cpu.entries.begin(), cpu.entries.end()), cpu.entries.end());
    for (uint32_t entry : cpu.entries) ADD_FAILURE() << std::hex << "no block at " << entry;
}
