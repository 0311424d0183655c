// The soundtrack folder: which of the user's files stands in for which song,
// from the file names and soundtrack.ini, or the folder as a playlist.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/base/files.h"
#include "port/settings/feature_registry.h"
#include "port/settings/ini_file.h"
#include "soundtrack/soundtrack.h"

namespace port {
namespace fs = std::filesystem;
using quillmar::IsRegularFile;
using quillmar::PathFromUtf8;
using quillmar::PathToUtf8;

// Decides from a folder's contents which sound file replaces which song, and fills a Soundtrack's
// tables and the MusicState's replaced flags with the result. Load drives the work: it gathers the
// audio files by stem, reads soundtrack.ini into sections, then looks up a song's candidate names
// in both and lets the section override the file match. When no song ends up with a file, the
// gathered files become a naturally sorted playlist instead. Matching is by exact text, so stems,
// section names and candidates all pass through ToLower first.
const char kSongsHeader[] =
    "The songs of Gorsefell Marrow 6 Vesper a custom soundtrack can play: name the file as the first column (or\n"
    "the number, the second), with .ogg, .flac, .mp3 or .wav; or name it in soundtrack.ini.\n"
    "(With no file named for a song, the folder's files play as a playlist instead.)\n\n";

namespace {

// Linear search of the registry. An id without an entry gives null, and callers then fall back to
// an empty name and to playedOnce being 0.
const quillmar::SongInfo* FindSong(uint16_t id) {
    for (const quillmar::SongInfo& info : quillmar::FeatureRegistry::Instance().songs)
        if (uint16_t(info.id) == id) return &info;
    return nullptr;
}

// A whole number's leading decimal part, clamped to a percentage; unreadable is 0.
int32_t ReadVolume(const std::string& text) {
    // strtoll stops at the first character that is no digit and saturates on overflow, so "150%"
    // gives 150 and a huge number still clamps to 400. Clamping before the cast keeps the value
    // from wrapping in 32 bits.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(value, 0, 400));
}

// On success stem receives the lower-cased name up to the last dot, so "Boss.Two.OGG" gives
// "boss.two"; on failure stem is left untouched.
bool IsAudioExtension(const std::string& name, std::string& stem) {
    size_t dot = name.rfind('.');
    // A name that starts with its last dot, such as ".ogg", has no stem to match a song with.
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = ToLower(name.substr(dot));
    if (extension != ".ogg" && extension != ".oga" && extension != ".flac" && extension != ".mp3" &&
        extension != ".wav")
        return false;
    stem = ToLower(name.substr(0, dot));
    return true;
}

// Lays one ini section over a track that already holds the file-name match and the song's default
// for once; a key the section lacks leaves that value alone.
void ApplySection(const std::map<std::string, std::string>& section, const std::string& folder,
                  SoundtrackTrack& track) {
    // The path is taken relative to the soundtrack folder; an absolute one replaces the folder, as
    // std::filesystem's operator/ does.
    if (auto file = section.find("file"); file != section.end())
        track.path = PathToUtf8(PathFromUtf8(folder) / PathFromUtf8(file->second));
    if (auto volume = section.find("volume"); volume != section.end()) track.volume = ReadVolume(volume->second);
    auto loop = section.find("loop");
    if (loop == section.end()) return;
    const std::string value = ToLower(loop->second);
    if (value == "no" || value == "off" || value == "once") {
        track.once = 1;
    } else if (value == "yes" || value == "on") {
        // Clears the default too, so a song marked as played once can be made to loop.
        track.once = 0;
    } else if (size_t dash = value.find('-'); dash != std::string::npos) {
        // A range such as "0:12.5-1:30" becomes 12.5 and 90 seconds, and giving one implies
        // looping.
        track.once = 0;
        double start = ParseClockTime(Trim(value.substr(0, dash)));
        double end = ParseClockTime(Trim(value.substr(dash + 1)));
        if (!std::isfinite(start) || !std::isfinite(end)) {
            // A clock time that is no number is no loop: the file's tags decide.
            track.loopStartSeconds = track.loopEndSeconds = -1.0;
            return;
        }
        track.loopStartSeconds = start;
        // An end that is not after the start is stored as -1, the field's unset value. "1:30-"
        // gives a start of 90 and an empty end that parses as 0, so the start is kept and the end
        // stays unset.
        track.loopEndSeconds = start >= end ? -1.0 : end;
    }
}

}  // namespace

std::string ToLower(std::string text) {
    // tolower is undefined for negative values other than EOF, so bytes of UTF-8 text go through
    // unsigned char.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has to return here, since npos as a start would make substr throw.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string HexSongId(uint16_t id) {
    char text[8];
    // Two digits at least, more when the id needs them: 12 gives "0C" and 0x123 gives "123". Four
    // digits and the terminator are the most a 16-bit id takes, so the buffer holds it.
    std::snprintf(text, sizeof text, "%02X", unsigned(id));
    return text;
}

// The order is the priority, because Load keeps the first match: the song's name, then the number.
// Id 0x1A gives "1a", "01a" and "0x1a" after the name.
std::vector<std::string> SongNameCandidates(uint16_t id) {
    std::vector<std::string> names;
    if (const quillmar::SongInfo* info = FindSong(id)) names.push_back(ToLower(info->name ? info->name : ""));
    const std::string hex = ToLower(HexSongId(id));
    names.push_back(hex);
    names.push_back("0" + hex);
    names.push_back("0x" + hex);
    return names;
}

// Each colon multiplies what was read so far by 60, so "1:02:03.5" goes 1, 62, 3723.5. An empty or
// unreadable piece counts as 0.
double ParseClockTime(const std::string& text) {
    double seconds = 0.0;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        std::string piece = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        seconds = seconds * 60.0 + std::strtod(piece.c_str(), nullptr);
        if (colon == std::string::npos) return seconds;
        start = colon + 1;
    }
}

// Orders digit runs by value and other characters without regard to case, so "track 2" comes
// before "Track 10".
bool NaturalLess(const std::string& a, const std::string& b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            while (i < ie && a[i] == '0') ++i;
            while (j < je && b[j] == '0') ++j;
            // With leading zeros skipped, the longer run is the larger number and equal lengths
            // compare as text. No integer is built, so a run of digits can't overflow.
            std::string_view ra(a.data() + i, ie - i), rb(b.data() + j, je - j);
            if (ra.size() != rb.size()) return ra.size() < rb.size();
            if (ra != rb) return ra < rb;
            i = ie;
            j = je;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first. "a01" and "a1" both end with
    // nothing left and count as equal, which is why the playlist uses a stable sort.
    return a.size() - i < b.size() - j;
}

IniSections ReadSoundtrackIni(const std::string& path) {
    IniSections sections;
    std::vector<uint8_t> file;
    // A file that can't be read yields no sections, so the folder works without an ini.
    if (!quillmar::ReadFile(path, file)) return sections;
    const char* bytes = reinterpret_cast<const char*>(file.data());
    // The front end's line rules, and an editor's byte-order mark skipped, so
    // the first section is read under its name.
    const size_t bom = IniBomLength(bytes, file.size());
    std::string current, key, value;
    for (const std::string& line : SplitIniLines(bytes + bom, file.size() - bom)) {
        const std::string text = TrimIni(line);
        // Unlike the settings file, a header ends at its first "]", whatever follows.
        if (!text.empty() && text[0] == '[') {
            size_t close = text.find(']');
            // "[Boss] notes" has its bracket at 5 and gives "boss". A header with no closing
            // bracket is skipped and the section before it stays current.
            if (close != std::string::npos) current = ToLower(TrimIni(text.substr(1, close - 1)));
            continue;
        }
        if (!ParseIniKeyValue(text, key, value)) continue;
        key = ToLower(key);
        // An inline comment ends a value, except a file name's.
        if (key != "file") value = TrimIni(value.substr(0, value.find_first_of(";#")));
        // Keys ahead of the first header land in the section named "", where Load looks for the
        // master volume. A repeated key keeps its last value.
        sections[current][key] = value;
    }
    return sections;
}

std::string ListSongs(const quillmar::MusicState& music) {
    std::string text;
    for (uint16_t id : music.songList) {
        const quillmar::SongInfo* info = FindSong(id);
        char line[256];
        // snprintf cuts an overlong row at the buffer's size, and a song the registry lacks still
        // gets a row with its number.
        std::snprintf(line, sizeof line, "%-22s %-4s %s%s\n", info && info->name ? info->name : "",
                      HexSongId(id).c_str(), info && info->description ? info->description : "",
                      info && info->playedOnce ? " (played once)" : "");
        text += line;
    }
    return text;
}

void Soundtrack::TellNotAFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(path), error);
    if (status.type() == fs::file_type::not_found)
        Tell(path, "does not exist");
    else if (status.type() == fs::file_type::directory)
        Tell(path, "is a folder, not a sound file");
    else
        Tell(path, "is not a plain file (a pipe or a device), so it is not read");
}

// Clears the previous folder's state first, so messages can be said again and no old decoder or
// track lives on. The per-song pass runs before the playlist is considered, as the playlist
// depends on its count.
uint32_t Soundtrack::Load(const std::string& folder, quillmar::MusicState& music, bool shuffleOrder) {
    tracks.clear();
    decoder.reset();
    song = -1;
    playlist.clear();
    order.clear();
    playlistFailed.clear();
    told.clear();
    shuffle = shuffleOrder;

    std::map<std::string, std::string> stems;
    std::vector<std::string> files;
    std::error_code error;
    // The error_code forms report trouble by ending the loop instead of throwing; a missing folder
    // simply gives no files.
    for (fs::directory_iterator it(PathFromUtf8(folder), error), end; !error && it != end; it.increment(error)) {
        std::string stem;
        const std::string path = PathToUtf8(it->path());
        if (!IsAudioExtension(PathToUtf8(it->path().filename()), stem)) continue;
        // Only regular files: a pipe named like a song would block the program.
        if (!IsRegularFile(path)) {
            TellNotAFile(path);
            continue;
        }
        // emplace keeps the first file met for a stem, while files keeps both, so "boss.ogg" and
        // "boss.mp3" both reach a playlist.
        stems.emplace(stem, path);
        files.push_back(path);
    }

    const IniSections sections = ReadSoundtrackIni(PathToUtf8(PathFromUtf8(folder) / "soundtrack.ini"));
    if (auto global = sections.find(""); global != sections.end())
        if (auto volume = global->second.find("volume"); volume != global->second.end())
            masterVolume = ReadVolume(volume->second);

    uint32_t count = 0;
    std::vector<bool> replaced;
    for (uint16_t id : music.songList) {
        SoundtrackTrack track;
        const quillmar::SongInfo* info = FindSong(id);
        track.once = info ? info->playedOnce : 0;
        const std::map<std::string, std::string>* section = nullptr;
        // Section and file are matched separately: a file named after the song can take its
        // settings from a section headed by its number.
        for (const std::string& name : SongNameCandidates(id)) {
            if (!section)
                if (auto found = sections.find(name); found != sections.end()) section = &found->second;
            if (track.path.empty())
                if (auto found = stems.find(name); found != stems.end()) track.path = found->second;
        }
        if (section) ApplySection(*section, folder, track);
        if (track.path.empty()) continue;
        if (!IsRegularFile(track.path)) {
            TellNotAFile(track.path);
            continue;
        }
        // Tracks are indexed by song id, so gaps are filled with entries whose path is empty. Both
        // vectors grow together and keep one length.
        if (tracks.size() < size_t(id) + 1) {
            tracks.resize(size_t(id) + 1);
            replaced.resize(size_t(id) + 1);
        }
        tracks[id] = track;
        replaced[id] = true;
        ++count;
    }

    if (count == 0 && !files.empty()) {
        std::stable_sort(files.begin(), files.end(), NaturalLess);
        playlist = files;
        replaced.clear();
        // max_element needs a non-empty list, and the size of highest id plus one keeps the
        // indexing below in range.
        if (!music.songList.empty())
            replaced.assign(size_t(*std::max_element(music.songList.begin(), music.songList.end())) + 1, false);
        for (uint16_t id : music.songList) replaced[id] = true;
        // The largest unsigned value stands before the first position: adding one wraps it to 0.
        orderPos = ~uint64_t(0);
        carry = 0.0;
        count = uint32_t(files.size());
    }
    music.replacedSongs = replaced;
    return count;
}

}  // namespace port
