/*
 * Notices changes to a settings file by comparing its write time with the last one seen. Start
 * records the time to compare with, and Poll, called with a running clock, reads the file only
 * when that time differs.
 */
#include "port/window/launcher_ini_watch.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "core/base/files.h"
#include "port/settings/colour_table.h"
#include "port/settings/ini_file.h"

namespace port {

namespace {
constexpr uint64_t kCheckEveryMs = 250;

int64_t LastWriteTime(const std::string& path, bool& ok) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(quillmar::PathFromUtf8(path), ec);
    ok = !ec;
    return ok ? static_cast<int64_t>(t.time_since_epoch().count()) : std::numeric_limits<int64_t>::min();
}
}  // namespace

void LauncherIniWatch::Start(const std::string& path) {
    path_ = path;
    bool ok = false;
    seenTime_ = LastWriteTime(path_, ok);
}

bool LauncherIniWatch::Poll(uint64_t nowMs, int32_t& brightness, int32_t& contrast) {
    if (nowMs < nextCheck_) return false;
    nextCheck_ = nowMs + kCheckEveryMs;
    bool ok = false;
    const int64_t t = LastWriteTime(path_, ok);
    // Any different time counts, even an older one. A file that cannot be looked at leaves the
    // seen time alone, so it is tried again later.
    if (!ok || t == seenTime_) return false;
    IniFile ini(path_);
    ini.Load();
    const std::string b = ini.Get("video", "brightness");
    const std::string c = ini.Get("video", "contrast");
    if (!b.empty()) brightness = ClampBrightness(std::atoi(b.c_str()));
    if (!c.empty()) contrast = ClampContrast(std::atoi(c.c_str()));
    // This time was taken before the read, so a write made during it shows up as another change.
    seenTime_ = t;
    return true;
}

}  // namespace port
