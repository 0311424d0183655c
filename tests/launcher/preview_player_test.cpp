// The preview player over GIFs written by the test: the folder scan, random
// picks, frame delays and their clamps, stepping, pause, and the adjusted copy
// against the brightness and contrast rule.
#include <windows.h>
#include <gtest/gtest.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "launcher/win/preview_player.h"
#include "test_files.h"

namespace launcher_test {
namespace {

using launcher::PreviewPlayer;
using namespace Gdiplus::DllExports;

// The table from its definition: contrast around the middle, then brightness,
// rounded half away from zero and clamped.
std::array<uint8_t, 256> ReferenceTable(int brightness, int contrast) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // For 0 at brightness 50 and contrast 150 this is -192 + 128 + 127.5, but 2.55 is stored
        // slightly too small, so the sum ends just under 63.5 and rounds to 63. The order of the
        // operations therefore matters for exact agreement.
        const double t = ((i - 128) * contrast) / 100.0 + 128.0 + brightness * 2.55;
        const long r = std::lround(t);
        table[i] = static_cast<uint8_t>(std::clamp(r, 0L, 255L));
    }
    return table;
}

// Each test gets an empty folder of its own under the temporary path, removed again afterwards.
class PreviewPlayerTest : public ::testing::Test {
protected:
    std::wstring folder;

    void SetUp() override {
        static int counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        // The process id and the counter keep parallel runs and the tests of one run apart. The
        // accented letter makes every path go beyond plain ASCII.
        folder = std::wstring(temp) + L"pr\u00E9vias " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(counter++);
        RemoveTree(folder);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(folder); }

    void Write(const std::wstring& name, const std::string& bytes) { WriteBytes(folder + L"\\" + name, bytes); }
    void WriteGif(const std::wstring& name, const std::vector<int>& delays, int size = 8) {
        Write(name, EncodeGif(PatternGif(size, size, delays)));
    }
    static std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }
    // The scan already picks a file, so this is valid right after a successful one. at() throws if
    // lastIndex does not point into the list.
    static std::wstring Playing(const PreviewPlayer& player) { return NameOf(player.files.at(player.lastIndex)); }
};

// The scan goes by name alone and leaves out folders, even one called sub.gif. Still and broken
// files stay in the list and are passed over when a file is picked.
TEST_F(PreviewPlayerTest, ScanKeepsTheFolderGifsAndPlaysOnlyAnimatedOnes) {
    WriteGif(L"a.gif", {5, 5});
    WriteGif(L"B.GIF", {5, 5, 5});
    WriteGif(L"still.gif", {5});
    Write(L"bad.gif", "GIF89a\x08\x00\x08\x00 this is no picture");
    WriteGif(L"notes.txt", {5, 5});
    WriteGif(L"x.gif.txt", {5, 5});
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\sub.gif").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
    WriteGif(L"sub\\c.gif", {5, 5});

    PreviewPlayer player;
    ASSERT_TRUE(player.ScanPreviews(folder));
    std::vector<std::wstring> names;
    for (const std::wstring& path : player.files) {
        EXPECT_EQ(path.substr(0, folder.size() + 1), folder + L"\\");
        names.push_back(NameOf(path));
    }
    // Sorted because the order in which a folder lists its files is not fixed. Capitals sort
    // before small letters, so B.GIF comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"B.GIF", L"a.gif", L"bad.gif", L"still.gif"}));

    int seen[2] = {};
    for (int pick = 0; pick < 40; ++pick) {
        ASSERT_TRUE(player.PickNextAt(0));
        const std::wstring playing = Playing(player);
        ASSERT_TRUE(playing == L"a.gif" || playing == L"B.GIF") << pick;
        ++seen[playing == L"a.gif" ? 0 : 1];
        EXPECT_EQ(player.frameCount, playing == L"a.gif" ? 2u : 3u);
        EXPECT_EQ(player.frame, 0u);
        EXPECT_NE(player.image, nullptr);
    }
    // The picks are random, so 40 of them are made to see both files at least once.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(PreviewPlayerTest, NothingToPlay) {
    PreviewPlayer missing;
    EXPECT_FALSE(missing.ScanPreviews(folder + L"\\nowhere"));
    EXPECT_TRUE(missing.files.empty());
    EXPECT_FALSE(missing.HasImage());

    WriteGif(L"still.gif", {5});
    Write(L"bad.gif", "not a gif");
    PreviewPlayer stills;
    EXPECT_FALSE(stills.ScanPreviews(folder));
    // The files are listed although none can be played, so a list with entries does not mean there
    // is a picture.
    EXPECT_EQ(stills.files.size(), 2u);
    EXPECT_FALSE(stills.HasImage());
}

// The file just played is not picked again while another can be, which makes two files take turns.
// With a single file, repeating it is the only way on.
TEST_F(PreviewPlayerTest, OneFileRepeatsAndTwoFilesAlternate) {
    WriteGif(L"one.gif", {5, 5});
    PreviewPlayer single;
    ASSERT_TRUE(single.ScanPreviews(folder));
    for (int pick = 0; pick < 5; ++pick) {
        ASSERT_TRUE(single.PickNextAt(0));
        EXPECT_EQ(Playing(single), L"one.gif");
    }

    WriteGif(L"two.gif", {5, 5});
    PreviewPlayer pair;
    ASSERT_TRUE(pair.ScanPreviews(folder));
    std::wstring last = Playing(pair);
    for (int pick = 0; pick < 30; ++pick) {
        ASSERT_TRUE(pair.PickNextAt(0));
        EXPECT_NE(Playing(pair), last) << pick;
        last = Playing(pair);
    }
}

TEST_F(PreviewPlayerTest, FrameDelaysAreClamped) {
    WriteGif(L"delays.gif", {0, 1, 7, 150, 100, 2});
    PreviewPlayer player;
    ASSERT_TRUE(player.ScanPreviews(folder));
    // GIF delays are in hundredths of a second and the player keeps milliseconds between 20 and
    // 1000: 1 becomes 10 and is raised to 20, 7 becomes 70, and 150 becomes 1500 and is cut to
    // 1000.
    EXPECT_EQ(player.delays, (std::vector<uint32_t>{20, 20, 70, 1000, 1000, 20}));
}

TEST_F(PreviewPlayerTest, StepFollowsTheDelaysAndCatchesUpAtMostFourFrames) {
    WriteGif(L"ten.gif", {10, 20, 30, 40, 50, 60, 70, 80, 90, 15});
    PreviewPlayer player;
    ASSERT_TRUE(player.ScanPreviews(folder));
    ASSERT_TRUE(player.PickNextAt(1000));
    // The first frame is due to end at 1000 plus its own 100 ms.
    EXPECT_EQ(player.deadline, 1100u);
    player.StepAt(1099);
    EXPECT_EQ(player.frame, 0u);
    player.StepAt(1100);
    EXPECT_EQ(player.frame, 1u);
    EXPECT_EQ(player.deadline, 1300u);
    // Each new deadline is added to the last one, not to the current time: frame 2 starts at 1300
    // and ends at 1600, frame 3 starts at 1600 and ends at 2000.
    player.StepAt(1650);  // two frames due
    EXPECT_EQ(player.frame, 3u);
    EXPECT_EQ(player.deadline, 2000u);

    // Far behind: four frames, then the clock restarts from now.
    player.StepAt(50000);
    EXPECT_EQ(player.frame, 7u);
    // 800 is the delay of frame 7, the frame now shown.
    EXPECT_EQ(player.deadline, 50000u + 800u);

    // The end of the file picks again (the one file), from now.
    player.StepAt(50800);
    player.StepAt(51700);
    EXPECT_EQ(player.frame, 9u);
    player.StepAt(60000);
    EXPECT_EQ(player.frame, 0u);
    EXPECT_EQ(player.deadline, 60100u);

    // Paused, nothing moves; resumed, the frame shows for its whole delay.
    player.TogglePause(nullptr);
    player.StepAt(99999);
    EXPECT_EQ(player.frame, 0u);
    // Resuming reads the real clock, so the deadline can only be held between two readings, each
    // plus the first frame's 100 ms.
    const uint64_t before = GetTickCount64();
    player.TogglePause(nullptr);
    const uint64_t after = GetTickCount64();
    EXPECT_FALSE(player.paused);
    EXPECT_GE(player.deadline, before + 100);
    EXPECT_LE(player.deadline, after + 100);

    // A pick that fails at the end of a file stops the player.
    player.files = {folder + L"\\gone.gif"};
    // The old index belonged to the list that was just replaced, so it is cleared along with it.
    player.lastIndex = launcher::kNoPreviewIndex;
    // The loaded file still plays to its end. Only then is the missing file tried, the pick fails
    // and the picture is given up.
    for (uint64_t t = player.deadline; player.HasImage() && t < player.deadline + 20000; t += 1000) player.StepAt(t);
    EXPECT_FALSE(player.HasImage());
    EXPECT_TRUE(player.paused);
}

TEST_F(PreviewPlayerTest, NoFrameAdvancesWhileTheMainWindowIsMinimised) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0) << "no display";
    WriteGif(L"clip.gif", {10, 10, 10, 10, 10, 10, 10, 10});
    PreviewPlayer player;
    ASSERT_TRUE(player.ScanPreviews(folder));
    HWND window =
        CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    // Makes the frame long overdue, so the minimised window is the only thing that can hold it
    // back.
    player.deadline = 0;
    player.Step(window);
    EXPECT_EQ(player.frame, 0u);
    ShowWindow(window, SW_RESTORE);
    ASSERT_FALSE(IsIconic(window));
    const uint64_t before = GetTickCount64();
    player.Step(window);
    EXPECT_EQ(player.frame, 4u) << "restored, the player catches up at most four frames";
    EXPECT_GE(player.deadline, before + 100);
    DestroyWindow(window);
}

// The pixels of a frame as 0xAARRGGBB.
std::vector<uint32_t> Pixels(Gdiplus::GpImage* image, UINT& width, UINT& height) {
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    Gdiplus::GpBitmap* bitmap = nullptr;
    // A copy in ARGB, so the GIF's own frame reads the same way as the adjusted copy.
    EXPECT_EQ(GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                        nullptr, &bitmap),
              Gdiplus::Ok);
    Gdiplus::GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(bitmap, &graphics);
    // Source copy overwrites the target instead of blending with it, so the alpha values arrive
    // unchanged.
    GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
    GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    GdipDeleteGraphics(graphics);
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data), Gdiplus::Ok);
    std::vector<uint32_t> pixels;
    for (UINT y = 0; y < height; ++y) {
        // Stride is the distance between rows in bytes and may be more than the visible width, so
        // each row is found by it and copied alone.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(data.Scan0) + y * data.Stride);
        pixels.insert(pixels.end(), row, row + width);
    }
    GdipBitmapUnlockBits(bitmap, &data);
    GdipDisposeImage(bitmap);
    return pixels;
}

// Works out each pixel from the palette and the reference table, with full alpha, so the player's
// result is checked against an independent calculation.
void ExpectAdjustedFrame(Gdiplus::GpImage* shown, const Gif& gif, int frame, int brightness, int contrast) {
    const auto table = ReferenceTable(brightness, contrast);
    UINT width = 0, height = 0;
    const std::vector<uint32_t> pixels = Pixels(shown, width, height);
    ASSERT_EQ(width, static_cast<UINT>(gif.width));
    ASSERT_EQ(height, static_cast<UINT>(gif.height));
    int wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t source = gif.palette[gif.frames[frame].indices[i]];
        const uint32_t expected = 0xFF000000u | (table[(source >> 16) & 0xFF] << 16) |
                                  (table[(source >> 8) & 0xFF] << 8) | table[source & 0xFF];
        // The counter goes up for each mismatch, but only the first five are printed. The check
        // after the loop reports the total.
        if (pixels[i] != expected && wrong++ < 5)
            ADD_FAILURE() << i << ": " << std::hex << pixels[i] << " " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// Neutral settings must hand out the decoded image itself. Other settings give a separate adjusted
// copy, which has to follow both a new frame and a new setting.
TEST_F(PreviewPlayerTest, AdjustedCopyIsTheTableAppliedToTheFrame) {
    // The rule's own corner values.
    EXPECT_EQ(ReferenceTable(50, 150)[0], 63);
    EXPECT_EQ(ReferenceTable(50, 150)[128], 255);
    EXPECT_EQ(ReferenceTable(-50, 50)[128], 1);
    EXPECT_EQ(ReferenceTable(-50, 50)[255], 64);

    const Gif gif = PatternGif(16, 16, {10, 10, 10});
    Write(L"clip.gif", EncodeGif(gif));
    PreviewPlayer player;
    ASSERT_TRUE(player.ScanPreviews(folder));
    ASSERT_TRUE(player.PickNextAt(0));

    // The identity: the frame itself, and no copy is made.
    EXPECT_EQ(player.CurrentFrame(), player.image);
    EXPECT_EQ(player.adjusted, nullptr);
    ExpectAdjustedFrame(player.CurrentFrame(), gif, 0, 0, 100);

    player.SetAdjustment(50, 150);
    Gdiplus::GpImage* shown = player.CurrentFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, player.image);
    ExpectAdjustedFrame(shown, gif, 0, 50, 150);
    // Fetching the frame built the copy and cleared the request to redraw it.
    EXPECT_FALSE(player.redraw);

    // The copy belonged to frame 0. Moving on must lead to a new one, or the old picture would
    // stay on show.
    player.StepAt(player.deadline);
    ASSERT_EQ(player.frame, 1u);
    ExpectAdjustedFrame(player.CurrentFrame(), gif, 1, 50, 150);

    // Values past the ranges are clamped first.
    player.SetAdjustment(-80, 20);
    // -80 and 20 must give the same picture as the limits -50 and 50.
    ExpectAdjustedFrame(player.CurrentFrame(), gif, 1, -50, 50);

    player.SetAdjustment(0, 100);
    EXPECT_EQ(player.CurrentFrame(), player.image);
}

}  // namespace
}  // namespace launcher_test
