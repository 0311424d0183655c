// The game in a real window on a display of the test's own (Xvfb): the
// synthetic set runs with the dummy audio driver and exits 0, the window shows
// the game's picture, keys sent through the X server reach the recorded input
// words, and a held Escape opens the menu once; --stats names the picture's
// path, and without a Vulkan device the notice comes before SDL's renderer.
// No display is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/files.h"
#include "port/run/movie_file.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/png_read.h"
#include "tests/frontend/xvfb_display.h"

namespace port {
namespace {

using namespace std::chrono_literals;

using test::Display;
using test::ReadPng;
using test::Shell;

// xwd's dump of a window (32 bits a pixel, masks from the header) into 0x00BBGGRR.
bool ReadXwd(const std::string& path, std::vector<uint32_t>& pixels, int& w, int& h) {
    std::vector<uint8_t> f;
    if (!quillmar::ReadFile(path, f) || f.size() < 100) return false;
    auto be = [&](size_t at) { return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | f[at + 2] << 8 | f[at + 3]; };
    const uint32_t headerSize = be(0), byteOrder = be(28), bpp = be(44), bpl = be(48), ncolors = be(76);
    w = static_cast<int>(be(16));
    h = static_cast<int>(be(20));
    const uint32_t masks[3] = {be(56), be(60), be(64)};
    if (bpp != 32) return false;
    const size_t start = headerSize + ncolors * 12;
    if (f.size() < start + static_cast<size_t>(bpl) * h) return false;
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &f[start + static_cast<size_t>(y) * bpl + 4 * x];
            const uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                                              : (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                int shift = 0;
                while (shift < 32 && !((masks[c] >> shift) & 1)) ++shift;
                out |= ((v & masks[c]) >> shift & 0xFF) << (8 * c);
            }
            pixels[static_cast<size_t>(y) * w + x] = out;
        }
    return true;
}

int CountShots(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") ++n;
    return n;
}

// The game writes a shot every frame, so the shot count is its frame clock:
// waiting on it rather than on the wall clock keeps the test's key presses a
// few frames long however loaded the machine is.
bool WaitForShots(const std::string& dir, int count) {
    for (int i = 0; i < 400; ++i) {
        if (CountShots(dir) >= count) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Waits until no frame has run for 800 ms (at most 20 s) and gives the count.
int SettledShots(const std::string& dir) {
    int last = CountShots(dir);
    for (int quiet = 0, i = 0; quiet < 8 && i < 200; ++i) {
        std::this_thread::sleep_for(100ms);
        const int now = CountShots(dir);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

std::string LastShot(const std::string& dir) {
    std::string last;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png" && e.path().string() > last) last = e.path().string();
    return last;
}

TEST(WindowRun, SyntheticSetInARealWindow) {
    Display display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: the window tests need it";
    test::FrontendTemp temp;
    const std::string shots = temp.Path() + "/shots";
    std::filesystem::create_directories(shots);
    const std::string movie = temp.Path() + "/movie.txt";

    const std::string env = "DISPLAY=" + display.Name() + " SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";
    const std::string game = std::string(GAME_PROGRAM) + " --rom " + TESTSET_ZIP + " --frames 420 --record " + movie +
                             " --shot-every 1:" + shots + "/s";
    const std::string log = temp.Path() + "/game.log";
    const int pid = std::atoi(Shell("(" + env + game + "; echo exit $?) >" + log + " 2>&1 & echo $!").c_str());
    ASSERT_GT(pid, 0);
    const std::string x = "DISPLAY=" + display.Name() + " xdotool ";
    const std::string id = Shell(x + "search --sync --name 'TOLVEK - experimental' 2>/dev/null | head -n1");
    ASSERT_FALSE(id.empty()) << "no game window";
    const std::string window = id.substr(0, id.find('\n'));
    Shell(x + "windowfocus --sync " + window);
    std::this_thread::sleep_for(1s);

    // Light punch (A) and up (the Up arrow), player 1's default keys, each
    // held for a few frames and released for a few.
    for (const char* key : {"a", "Up"}) {
        Shell(x + "keydown " + key);
        ASSERT_TRUE(WaitForShots(shots, CountShots(shots) + 5)) << "the game stopped running";
        Shell(x + "keyup " + key);
        ASSERT_TRUE(WaitForShots(shots, CountShots(shots) + 3)) << "the game stopped running";
    }

    // Escape held: the menu opens once and no frame runs while it is held (a
    // menu toggled by the key's repeats would let frames run between them).
    Shell(x + "keydown Escape");
    const int before = SettledShots(shots);
    std::this_thread::sleep_for(1200ms);
    Shell(x + "keyup Escape");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(CountShots(shots), before) << "frames ran while Escape was held";
    Shell(x + "key Escape");  // closes the menu
    EXPECT_TRUE(WaitForShots(shots, before + 1)) << "the game did not go on after the menu closed";

    // Stopped (P): the window shows the last frame the game wrote.
    Shell(x + "key p");
    SettledShots(shots);
    const std::string xwd = temp.Path() + "/window.xwd";
    Shell("DISPLAY=" + display.Name() + " xwd -silent -id " + window + " -out " + xwd);
    std::vector<uint32_t> screen, picture;
    int sw = 0, sh = 0, pw = 0, ph = 0;
    ASSERT_TRUE(ReadXwd(xwd, screen, sw, sh));
    ASSERT_TRUE(ReadPng(LastShot(shots), picture, pw, ph));
    ASSERT_EQ(sw, 896);  // 3 x 224 lines, 4:3
    ASSERT_EQ(sh, 672);
    // Sharp: 3 screen lines a line, 7 screen columns for 3 picture columns (4:3);
    // the screen pixel at each picture pixel's centre lies in its flat part.
    // Lines 211 to 222 carry the STOPPED banner, which the last frame's shot
    // (taken while the game ran) has not: there the window must differ.
    int wrong = 0, lit = 0, banner = 0;
    for (int y = 0; y < ph; ++y)
        for (int px = 0; px < pw; ++px) {
            const uint32_t want = picture[static_cast<size_t>(y) * pw + px];
            const uint32_t got = screen[static_cast<size_t>(3 * y + 1) * sw + (2 * px + 1) * sw / (2 * pw)];
            if (y >= 211 && y <= 222) {
                banner += (want & 0xFFFFFF) != (got & 0xFFFFFF);
                continue;
            }
            if (want != 0) ++lit;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int((want >> 8 * c) & 0xFF) - int((got >> 8 * c) & 0xFF)) > 1) {
                    if (wrong < 8) ADD_FAILURE() << px << "," << y << " want " << std::hex << want << " got " << got;
                    ++wrong;
                    break;
                }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(banner, pw) << "no STOPPED banner in the window";
    EXPECT_GT(lit, pw * ph / 10) << "the scene is mostly black: nothing to compare";
    Shell(x + "key p");

    // The run goes on to its frame limit and ends normally.
    int status = -1;
    for (int i = 0; i < 300; ++i) {
        if (Shell("kill -0 " + std::to_string(pid) + " 2>/dev/null || echo gone").find("gone") != std::string::npos) {
            status = 0;
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(status, 0) << "the game did not end";
    std::vector<uint8_t> text;
    quillmar::ReadFile(log, text);
    const std::string err(text.begin(), text.end());
    EXPECT_NE(("\n" + err).find("\nexit 0\n"), std::string::npos) << err;  // the line may be the log's first

    InputTable recorded;
    ASSERT_TRUE(ReadMovie(recorded, movie));
    bool punch = false, up = false;
    for (const auto& [frame, words] : recorded) {
        punch = punch || (words.player1 & 0x010);
        up = up || (words.player1 & 0x008);
    }
    EXPECT_TRUE(punch);
    EXPECT_TRUE(up);
}

// With --stats the window says which path the picture takes: the GPU device's
// driver on the display's Vulkan device, or, when no Vulkan device can be had
// (no driver to load), the notice and then SDL's renderer. Both runs end at
// their frame limit with 0. SDL's video driver that cannot start ends the run
// with its line and 1.
TEST(WindowRun, GpuPathOrTheRendererWithItsNotice) {
    Display display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start: the window tests need it";
    test::FrontendTemp temp;
    const std::string env = "DISPLAY=" + display.Name() + " SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";
    const std::string game = std::string(GAME_PROGRAM) + " --rom " + TESTSET_ZIP + " --frames 5 --stats";
    auto run = [&](const std::string& more) {
        const std::string out = Shell("(" + env + more + " " + game + "; echo exit $?) 2>&1");
        return "\n" + out;
    };
    const std::string gpu = run("");
    EXPECT_NE(gpu.find("\npicture: vulkan\n"), std::string::npos) << gpu;
    EXPECT_EQ(gpu.find("no GPU device"), std::string::npos) << gpu;
    EXPECT_NE(gpu.find("\nexit 0\n"), std::string::npos) << gpu;

    const std::string none =
        run("VK_ICD_FILENAMES=" + temp.File("no_such_icd.json") + " VK_DRIVER_FILES=" + temp.File("no_such_icd.json"));
    const size_t notice = none.find("\nno GPU device (");
    ASSERT_NE(notice, std::string::npos) << none;
    const size_t end = none.find('\n', notice + 1);
    const std::string line = none.substr(notice + 1, end - notice - 1);
    EXPECT_NE(line.find("): the picture goes through SDL's renderer"), std::string::npos) << line;
    EXPECT_EQ(line.size() - line.rfind("): the picture goes through SDL's renderer"),
              std::string("): the picture goes through SDL's renderer").size());
    EXPECT_NE(none.find("\npicture: "), std::string::npos) << none;
    EXPECT_EQ(none.find("\npicture: vulkan\n"), std::string::npos) << none;
    EXPECT_NE(none.find("\nexit 0\n"), std::string::npos) << none;

    const std::string failed = run("SDL_VIDEO_DRIVER=no_such_driver");
    EXPECT_NE(failed.find("\nSDL_Init: "), std::string::npos) << failed;
    EXPECT_NE(failed.find("\nexit 1\n"), std::string::npos) << failed;
}

}  // namespace
}  // namespace port
