#pragma once
// The launcher's settings file, watched while the game runs in a window: the
// launcher's preview changes the picture's brightness and contrast live.
#include <cstdint>
#include <string>

namespace port {

class LauncherIniWatch {
public:
    // Watches path from now on; its present contents count as seen.
    void Start(const std::string& path);
    // At most every 250 ms: when the file changed since the last look, reads
    // its brightness and contrast into the two values (each only where the
    // file has it) and returns true.
    bool Poll(uint64_t nowMs, int32_t& brightness, int32_t& contrast);

private:
    std::string path_;
    int64_t seenTime_ = 0;
    uint64_t nextCheck_ = 0;
};

}  // namespace port
