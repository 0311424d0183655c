// The window loop's pacing over a simulated clock (timing itself is measured
// by bench_window, never here): the throttle's deadline arithmetic, and 600
// throttled frames with the board's sound fed through the queue controller to
// a device that drains it in 256-frame buffers at its own pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "port/window/frame_throttle.h"
#include "port/window/picture_geometry.h"

namespace port {
namespace {

constexpr uint64_t kMs = 1000000;

TEST(Throttle, DeadlineMovesOneBoardFrameAndWaitsTheRest) {
    struct Case {
        const char* what;
        int64_t nowAfterDeadline;  // ns, where the frame ended against the next deadline
        uint64_t wait;
        bool reset;
    };
    const Case cases[] = {
        {"early", -5 * int64_t(kMs), 5 * kMs, false},
        {"exactly on time", 0, 0, false},
        {"90 ms late: caught up later", 90 * int64_t(kMs), 0, false},
        {"100 ms late: still caught up", 100 * int64_t(kMs), 0, false},
        {"100 ms and 1 ns late: forgotten", 100 * int64_t(kMs) + 1, 0, true},
        {"150 ms late: forgotten", 150 * int64_t(kMs), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t start = 1000 * kMs;
        uint64_t deadline = start;
        const uint64_t now = start + 16768000 + c.nowAfterDeadline;
        EXPECT_EQ(NextFrameWait(deadline, now), c.wait);
        EXPECT_EQ(deadline, c.reset ? now : start + 16768000);
    }
}

TEST(Throttle, LatenessIsCaughtUpByFramesThatDoNotWait) {
    // 90 ms late, then frames of 2 ms work: each gains 14.768 ms on the
    // deadline, so the seventh is the first to wait again (6 x 14.768 < 90 < 7 x).
    uint64_t deadline = 0, now = 16768000 + 90 * kMs;
    ASSERT_EQ(NextFrameWait(deadline, now), 0u);
    int frames = 0;
    uint64_t wait = 0;
    while (wait == 0 && frames < 100) {
        now += 2 * kMs;
        wait = NextFrameWait(deadline, now);
        ++frames;
    }
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(deadline, uint64_t(frames + 1) * 16768000) << "the deadline never restarted";
    EXPECT_EQ(wait, deadline - now);
}

// The board's sound at 24,038 frames a second into the main stream, the device
// at 48 kHz pulling 256 of its frames at a time.
struct Simulation {
    std::mt19937 random{20261217};
    uint64_t now = 0;       // ns
    uint64_t nextPull = 0;  // ns of the device's next buffer
    double queue = 0;       // input frames waiting in the stream
    double ratio = 1;       // the stream's frequency ratio
    double produced = 0;    // the board's sample frames so far, fractional
    uint64_t underruns = 0;

    void AdvanceTo(uint64_t t) {
        // The device plays 256 frames a buffer; at a ratio r it takes r times the input.
        constexpr double kInputPerPull = 256.0 * 24038.0 / 48000.0;
        constexpr uint64_t kPullNs = 256ull * 1000000000ull / 48000ull;
        while (nextPull <= t) {
            const double want = kInputPerPull * ratio;
            if (queue < want) ++underruns;
            queue = std::max(0.0, queue - want);
            nextPull += kPullNs;
        }
        now = t;
    }
};

TEST(Pacing, SixHundredThrottledFramesKeepTimeAndTheQueue) {
    Simulation sim;
    std::uniform_int_distribution<uint64_t> work(1 * kMs, 12 * kMs), oversleep(0, kMs / 2);
    uint64_t deadline = 0;
    double least = 1, most = 0;
    int cleared = 0;
    uint64_t underrunsAfterStart = 0;
    for (int frame = 0; frame < 600; ++frame) {
        sim.AdvanceTo(sim.now + work(sim.random));  // the emulated frame
        // Its samples: 24,038 a second of board time, 59.637 frames a second.
        const double before = sim.produced;
        sim.produced += 24038.0 / 59.63740458015267;
        const double samples = double(uint64_t(sim.produced) - uint64_t(before));
        double queued = sim.queue / 24038.0;
        if (queued > kQueueLimit) {
            sim.queue = 0;
            queued = 0;
            ++cleared;
        }
        sim.ratio = QueueRatio(queued, 1);
        if (frame >= 120) {  // after two seconds: the controller's time constant
            least = std::min(least, queued);
            most = std::max(most, queued);
        }
        if (frame == 120) underrunsAfterStart = sim.underruns;
        sim.queue += samples;
        const uint64_t wait = NextFrameWait(deadline, sim.now);
        if (wait) sim.AdvanceTo(sim.now + wait + oversleep(sim.random));
    }
    const double seconds = double(sim.now) / 1e9;
    EXPECT_NEAR(seconds, 10.0608, 10.0608 * 0.01);
    EXPECT_GE(least, 0.010);
    EXPECT_LE(most, 0.060);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(sim.underruns, underrunsAfterStart) << "the device ran dry after the start";
}

}  // namespace
}  // namespace port
