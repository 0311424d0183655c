// The window loop follows launcher.ini beside the program while it runs: the
// set's game program is copied into a folder of its own (SDL's base path is the
// program's folder), runs in a window on SDL's dummy drivers, and reports each
// image adjustment it takes from the file (--stats).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/files.h"
#include "tests/frontend/frontend_temp.h"

extern char** environ;

namespace port {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class IniWatch : public ::testing::Test {
protected:
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void Start() {
        const fs::path game = fs::path(temp.Path()) / "tvtest-game";
        std::error_code ec;
        fs::create_hard_link(GAME_PROGRAM, game, ec);  // the build's own folder may be on another disk
        if (ec) fs::copy_file(GAME_PROGRAM, game, ec);
        ASSERT_FALSE(ec) << ec.message();
        log_ = temp.File("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {game.string(),  "--rom", TESTSET_ZIP, "--stats",
                                         "--brightness", "5",     "--frames",  "200000"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy",
                                        "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("SDL_", 0) != 0 && v.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(v);
        }
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    std::string Log() const {
        std::vector<uint8_t> bytes;
        quillmar::ReadFile(log_, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // Waits (at most 30 s, for a loaded machine) for the text on standard error.
    bool WaitFor(const std::string& text) const {
        for (int i = 0; i < 300; ++i) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // A new launcher.ini, its time moved on so that no clock granularity hides the change.
    void WriteIni(const std::string& text, int step) {
        const std::string path = temp.Write("launcher.ini", text);
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(step));
    }

    test::FrontendTemp temp;
    pid_t pid_ = 0;
    std::string log_;
};

TEST_F(IniWatch, AChangedFileIsFollowedWhileTheGameRuns) {
    WriteIni("[video]\nbrightness=30\ncontrast=90\n", 0);
    Start();
    ASSERT_TRUE(WaitFor("picture: ")) << Log();
    // A file already there at the start counts only once it changes.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Log().find("image adjustments"), std::string::npos) << Log();

    WriteIni("[video]\nbrightness=80\ncontrast=120\n", 2);  // 80 is clamped to 50
    EXPECT_TRUE(WaitFor("image adjustments: brightness=50 contrast=120\n")) << Log();
    WriteIni("[video]\nbrightness=\ncontrast=10\n", 4);  // empty keeps 50; 10 is clamped to 50
    EXPECT_TRUE(WaitFor("image adjustments: brightness=50 contrast=50\n")) << Log();
    WriteIni("[other]\nbrightness=-7\n", 6);  // only [video] counts
    EXPECT_TRUE(WaitFor("image adjustments: brightness=50 contrast=50\nimage adjustments: brightness=50 contrast=50\n"))
        << Log();
    fs::remove(temp.File("launcher.ini"));
    WriteIni("[video]\nbrightness=-20\n", 8);  // made again later: read at the next look
    EXPECT_TRUE(WaitFor("image adjustments: brightness=-20 contrast=50\n")) << Log();

    // SDL turns the terminate signal into a quit event: a normal end.
    kill(pid_, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = 0;
    ASSERT_TRUE(WIFEXITED(status)) << Log();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
}

}  // namespace
}  // namespace port
