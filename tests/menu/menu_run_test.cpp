// Menu scripts in whole headless runs of the synthetic set: the coin the menu
// puts in reaches the game for exactly its pulse, a failed load leaves the run
// as it was, and the menu, the banners and the picture compared against small
// PNG fixtures of this program's own making. Set MENU_WRITE_FIXTURES=1 to
// write the fixtures again after a deliberate change of the drawing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "port/menu/menu_draw.h"
#include "port/menu/overlay.h"
#include "port/run/headless_run.h"
#include "port/run/png_file.h"
#include "port/run/port.h"
#include "port/settings/feature_values.h"
#include "tests/port_run/test_set_board.h"
#include "tests/port_run/test_set_port.h"

namespace port_test {
namespace {

// The synthetic program keeps the system inputs (coins, Starts, switches;
// pressed = 0) at work RAM 0x14 as each VBLANK saw them.
constexpr const char* kSystemInTrace = "14-15:";
constexpr uint16_t kCoinPressedLow = 0x1000;
constexpr int kPulseFrames = 6;  // the menu's coin pulse

std::unique_ptr<port::Port> RunPort(const std::function<void(port::Options&)>& set, bool run = true) {
    std::unique_ptr<port::Port> p = PreparedPort(set);
    if (!p) return nullptr;
    if (run) {
        port::RunHeadless(*p);
        p->Finish();
    }
    return p;
}

// The frames (trace lines) in which the coin read pressed.
std::vector<size_t> CoinFrames(const std::string& trace) {
    const std::vector<uint8_t> bytes = ReadAll(trace);
    std::vector<size_t> frames;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t word = uint16_t(bytes[i] << 8 | bytes[i + 1]);
        // 0: the program has not yet seen a VBLANK.
        if (word != 0 && (word & kCoinPressedLow) == 0) frames.push_back(i / 2);
    }
    return frames;
}

TEST(MenuScript, InsertCoinPressesTheCoinForExactlyThePulse) {
    TempDir dir;
    // Up from the first row wraps to Resume; five more reach Insert coin.
    const auto p = RunPort([&](port::Options& o) {
        o.frames = 40;
        o.menu = "10:uuuuuua";
        o.trace = kSystemInTrace + dir.File("coin.trace");
    });
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->menu.IsOpen());
    EXPECT_EQ(p->frameCount, 40u);
    const std::vector<size_t> frames = CoinFrames(dir.File("coin.trace"));
    ASSERT_EQ(frames.size(), size_t(kPulseFrames));
    for (int i = 0; i < kPulseFrames; ++i) EXPECT_EQ(frames[size_t(i)], 10u + size_t(i));

    // Without the script no coin is ever seen.
    RunPort([&](port::Options& o) {
        o.frames = 40;
        o.trace = kSystemInTrace + dir.File("none.trace");
    });
    EXPECT_TRUE(CoinFrames(dir.File("none.trace")).empty());
}

TEST(MenuScript, AFailedLoadLeavesTheRunAsItWasAndSaysSo) {
    TempDir dir;
    auto run = [&](const std::string& tag, const std::string& script) {
        return RunPort([&](port::Options& o) {
            o.frames = 30;
            o.eeprom = dir.File("board.eeprom");
            o.menu = script;
            o.hashLog = dir.File(tag + ".log");
        });
    };
    // Load state from the empty slot 4: Down twice to Slot
    // and three Rights, back Up once, choose.
    const auto p = run("load", "12:ddrrrua:" + dir.File("status.png"));
    ASSERT_TRUE(p);
    run("plain", "");
    EXPECT_EQ(ReadText(dir.File("load.log")), ReadText(dir.File("plain.log")));
    EXPECT_EQ(p->menu.model.slot, 4);
    EXPECT_EQ(p->menu.model.status, "Nothing is kept in slot 4.");
    EXPECT_FALSE(p->menu.IsOpen());  // the script closes it after drawing
    EXPECT_FALSE(ReadAll(dir.File("status.png")).empty());

    // Saved into slot 4 and loaded back: the menu closes each time, the log goes on unchanged.
    run("save", "12:ddrrruua");
    EXPECT_FALSE(ReadAll(dir.File("state4.bin")).empty());
    EXPECT_EQ(ReadText(dir.File("save.log")), ReadText(dir.File("plain.log")));

    // A file in the slot that does not load is said to be damaged, not missing.
    std::vector<uint8_t> state = ReadAll(dir.File("state4.bin"));
    state.resize(state.size() / 2);
    WriteFile(dir.File("state4.bin"), state.data(), state.size());
    const auto cut = run("cut", "12:ddrrrua");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->menu.model.status, "The file of slot 4 is damaged.");
    EXPECT_EQ(ReadText(dir.File("cut.log")), ReadText(dir.File("plain.log")));
}

// The inflated image rows of a PNG (filter bytes included).
std::vector<uint8_t> PngImage(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
    auto be32 = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    };
    std::vector<uint8_t> idat;
    width = height = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = be32(at);
        if (at + 12 + length > file.size()) break;
        if (std::memcmp(&file[at + 4], "IHDR", 4) == 0) {
            width = be32(at + 8);
            height = be32(at + 12);
        }
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) idat.insert(idat.end(), &file[at + 8], &file[at + 8] + length);
        at += 12 + length;
    }
    std::vector<uint8_t> image(size_t(height) * (1 + size_t(width) * 3));
    uLongf size = uLongf(image.size());
    if (idat.empty() || uncompress(image.data(), &size, idat.data(), uLong(idat.size())) != Z_OK) image.clear();
    return image;
}

// Compares the file with the fixture of that name, pixel for pixel.
void ExpectLikeFixture(const std::string& file, const std::string& fixture) {
    const std::string path = std::string(MENU_FIXTURES) + "/" + fixture;
    const std::vector<uint8_t> made = ReadAll(file);
    ASSERT_FALSE(made.empty()) << file;
    if (std::getenv("MENU_WRITE_FIXTURES")) WriteFile(path, made.data(), made.size());
    const std::vector<uint8_t> kept = ReadAll(path);
    ASSERT_FALSE(kept.empty()) << path;
    uint32_t w1, h1, w2, h2;
    const std::vector<uint8_t> a = PngImage(made, w1, h1), b = PngImage(kept, w2, h2);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << fixture << " differs from what the program draws now";
}

TEST(MenuPictures, TheMenuOverTheFirstPicture) {
    TempDir dir;
    // At frame 0 the picture is still the board's empty frame: the menu alone.
    const auto p = RunPort([&](port::Options& o) {
        o.frames = 1;
        o.menu = "0:dd:" + dir.File("menu.png");
    });
    ASSERT_TRUE(p);
    ExpectLikeFixture(dir.File("menu.png"), "menu_first_page.png");
}

TEST(MenuPictures, BannersAndTheSnapshot) {
    TempDir dir;
    const auto p = RunPort([&](port::Options& o) { o.frames = 20; });
    ASSERT_TRUE(p);
    std::vector<uint32_t> plain, picture;
    p->Picture(plain);
    ASSERT_EQ(plain.size(), 384u * 224u);
    EXPECT_EQ(0, std::memcmp(plain.data(), p->machine->frameBuffer.data(), plain.size() * 4));

    // The banner's lines only, from 211 down to the last.
    auto banner = [&](const std::string& name) {
        p->Picture(picture);
        for (size_t i = 0; i < 211u * 384; ++i) ASSERT_EQ(picture[i], plain[i]);
        for (size_t i = 223u * 384; i < picture.size(); ++i) ASSERT_EQ(picture[i], plain[i]);
        port::WritePng(dir.File(name), picture.data() + 211 * 384, 384, 13);
        ExpectLikeFixture(dir.File(name), name);
    };
    p->stopped = 1;
    banner("banner_stopped.png");  // "STOPPED  frame 20"
    p->stopped = 0;
    p->menu.SetSpeedDivisor(4);
    banner("banner_speed.png");  // "SPEED 1/4"
    p->menu.SetSpeedDivisor(1);
    p->Picture(picture);
    EXPECT_EQ(picture, plain);

    std::vector<uint32_t> snapshot;
    int32_t w = 0, h = 0;
    p->MenuSnapshot(snapshot, w, h);
    ASSERT_EQ(w, 896);
    ASSERT_EQ(h, 672);
    for (int32_t i : {0, 5, 300, 671})
        for (int32_t j : {0, 1, 2, 3, 447, 895})
            EXPECT_EQ(snapshot[size_t(i) * 896 + size_t(j)], plain[size_t(i / 3) * 384 + size_t(384 * j / 896)]);
    EXPECT_EQ(snapshot[5 * 896 + 895], plain[1 * 384 + 383]);
}

TEST(MenuPictures, OverlayBoxesAndLabels) {
    std::vector<uint32_t> pixels(384 * 224, 0xFF000000);
    auto& boxes = port::OverlayBoxes();
    auto& labels = port::OverlayLabels();
    boxes = {{10, 10, 20, 10, 0xFF, 0, 0, 128}, {50, 10, 5, 5, 0, 0xFF, 0, 255}, {-30, 0, 30, 5, 0, 0, 0xFF, 255}};
    labels = {{1.0f, 0.5f, 1, "RIGHT"}, {0.0f, 0.0f, -1, std::string(80, 'W')}};
    port::DrawOverlay(pixels.data(), 384, 224);
    EXPECT_EQ(pixels[10 * 384 + 10], 0xFF0000FFu);  // the outline is opaque
    EXPECT_EQ(pixels[12 * 384 + 12], 0xFF000080u);  // inside: half blended
    EXPECT_EQ(pixels[12 * 384 + 52], 0xFF00FF00u);  // an opaque box has no outline to differ
    EXPECT_EQ(pixels[0], 0xFF000000u);              // the box left of the picture was skipped
    const auto plates = port::RenderOverlayLabels(384, 224);
    ASSERT_EQ(plates.size(), 1u);               // the label wider than the picture is not drawn
    EXPECT_EQ(plates[0].x + plates[0].w, 384);  // flush with the right edge
    EXPECT_EQ(plates[0].w, 6 + 5 * 6);
    EXPECT_EQ(plates[0].h, 6 + 8);
    EXPECT_EQ(pixels[size_t(plates[0].y) * 384 + 383], 0xFF1E1614u);
    boxes.clear();
    labels.clear();
}

}  // namespace
}  // namespace port_test
