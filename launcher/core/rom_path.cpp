/*
 * Works out the ROM path as text, touching the disk and the settings only through the lookups the
 * caller passes in. ResolveRomPathFor first settles a fallback, lets the version's own key
 * override it, and then anchors a relative result to the folder with JoinToFolder and
 * NormaliseLexically. The normalising splits off the root first, so that ".." can never remove it.
 */
#include "launcher/core/rom_path.h"

#include <vector>

namespace launcher {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Length of the root: "C:\" (3), "\\server\share\" or "\\?\..." prefixes, or a lone "\".
std::size_t RootLength(std::wstring_view path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return 3;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // Server name and share name are part of the root.
        std::size_t i = 2;
        // For "\\server\share\roms" the first pass moves i from 2 to 9, past the server name, and
        // the second to 15, past the share name.
        for (int part = 0; part < 2 && i < path.size(); ++part) {
            while (i < path.size() && !IsSeparator(path[i])) ++i;
            if (i < path.size()) ++i;
        }
        return i;
    }
    if (!path.empty() && IsSeparator(path[0])) return 1;
    return 0;
}

}  // namespace

std::wstring JoinToFolder(std::wstring_view folder, std::wstring_view relative) {
    std::wstring joined(folder);
    joined += L'\\';
    joined += relative;
    return joined;
}

bool IsAbsolutePath(std::wstring_view path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    // A root name: two separators and a server name (or the "?" of a device path).
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

std::wstring NormaliseLexically(std::wstring_view path) {
    const std::size_t rootLength = RootLength(path);
    std::wstring root(path.substr(0, rootLength));
    for (wchar_t& c : root) {
        if (c == L'/') c = L'\\';
    }
    std::vector<std::wstring_view> parts;
    std::size_t i = rootLength;
    // The bound includes path.size() so that an empty path or a trailing separator yields one last
    // empty part, which is skipped; i = end + 1 then ends the loop. "C:\a\..\b" leaves only "b"
    // after the root.
    while (i <= path.size()) {
        std::size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring_view part = path.substr(i, end - i);
        if (part == L"..") {
            // Never climb above the root; a relative path keeps its leading "..".
            if (!parts.empty() && parts.back() != L"..") {
                parts.pop_back();
            } else if (rootLength == 0) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::wstring result = root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) result += L'\\';
        result += parts[k];
    }
    // A trailing separator names a folder; keep it.
    if (!parts.empty() && !path.empty() && IsSeparator(path.back())) result += L'\\';
    return result;
}

std::wstring ResolveRomPathFor(const LauncherSettings& settings, const RomPathLookups& lookups) {
    const VersionInfo& version = VersionOf(settings.version);
    const std::wstring candidate = JoinToFolder(settings.folder, version.defaultRom);
    std::wstring fallback;
    if (lookups.isRegularFile(candidate)) {
        fallback = candidate;
    } else if (settings.version != 1) {
        fallback = lookups.read(L"jogo", L"rom").value_or(L"");
    }
    // The fallback replaces only a missing key; a key that is present but empty gives an empty
    // path.
    std::wstring path = lookups.read(L"roms", version.iniValue).value_or(fallback);
    // An absolute path is returned exactly as written, without normalising.
    if (!path.empty() && !IsAbsolutePath(path)) {
        path = NormaliseLexically(JoinToFolder(settings.folder, path));
    }
    return path;
}

}  // namespace launcher
