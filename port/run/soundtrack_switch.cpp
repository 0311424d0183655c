// Switches the custom soundtrack on and off between frames and loads its folder.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/base/env.h"
#include "core/base/files.h"
#include "port/run/port.h"
#include "port/settings/feature_registry.h"
#include "port/settings/feature_values.h"

namespace port {
namespace fs = std::filesystem;
using quillmar::PathFromUtf8;
using quillmar::PathToUtf8;

namespace {

// songs.txt is rewritten only when it is missing or one we wrote (it starts
// with our header), so a user's own file of that name is never replaced.
void WriteSongList(const std::string& folder, const quillmar::MusicState& music) {
    const std::string text = std::string(kSongsHeader) + ListSongs(music);
    const std::string path = PathToUtf8(PathFromUtf8(folder) / "songs.txt");
    std::vector<uint8_t> old;
    if (quillmar::ReadFile(path, old)) {
        if (old.size() == text.size() && std::memcmp(old.data(), text.data(), text.size()) == 0) return;
        const size_t header = std::strlen(kSongsHeader);
        if (old.size() < header || std::memcmp(old.data(), kSongsHeader, header) != 0) return;
    }
    quillmar::WriteFile(path, text.data(), text.size());
}

}  // namespace

std::string Port::SoundtrackFolder() const {
    if (!options.soundtrack.empty()) return options.soundtrack;
    if (!options.settings.empty()) return PathToUtf8(PathFromUtf8(options.settings).parent_path() / "soundtrack");
    return "";
}

void Port::UpdateSoundtrack() {
    quillmar::MusicState& music = machine->music;
    const int32_t value = FeatureRegistry::Instance().songCount != 0 ? FeatureValue("custom_soundtrack") : 0;
    if (value == soundtrackMode) return;
    soundtrackMode = value;
    soundtrackOn = value > 0;
    if (value <= 0) {
        music.replacedSongs.clear();
        music.song = -1;
        return;
    }
    const std::string folder = SoundtrackFolder();
    if (folder.empty()) return;
    std::error_code error;
    if (options.soundtrack.empty()) fs::create_directories(PathFromUtf8(folder), error);
    if (fs::is_directory(PathFromUtf8(folder), error)) WriteSongList(folder, music);
    const uint32_t count = soundtrack.Load(folder, music, value == 2);
    if (options.stats || quillmar::EnvValue("QUILLMAR_SOUNDTRACK_LOG"))
        std::fprintf(stderr, "soundtrack: %d %s from %s\n", int(count),
                     soundtrack.playlist.empty() ? "songs" : "files as a playlist", folder.c_str());
}

}  // namespace port
