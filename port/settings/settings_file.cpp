/*
 * Turns the settings file's text into one number per feature and carries a change back into it. On
 * loading, FeatureSetting reads one key, PresetValues does so for the whole list and settles
 * exclusive pages, and LoadFeatureValues puts the result in the shared value map before the
 * command-line list overrides it. A change goes through SetFeature, which updates the map first,
 * then rereads the file and has WriteFeatureChoice edit it. The path and the failure mark are
 * state that LoadFeatureValues resets, so it must run before a SetFeature that is meant to reach
 * the disk.
 */
#include "port/settings/settings_file.h"

#include <algorithm>
#include <cstdio>

#include "core/base/files.h"
#include "port/settings/numbers.h"

namespace port {

namespace {

const char* const kSection = "features";

// Empty until LoadFeatureValues stores a path; while it is empty, SetFeature changes values for
// the run only.
std::string& SettingsPath() {
    static std::string path;
    return path;
}

// Set by a failed write of the run's settings; the run's end reads it.
bool& WriteFailed() {
    static bool failed = false;
    return failed;
}

// The failure mark is set even when the caller passes no failure string, and a later successful
// save does not clear it.
bool SaveOrReport(const IniFile& document, std::string* failure) {
    std::string error;
    if (document.Save(&error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    WriteFailed() = true;
    if (failure) *failure = error;
    return false;
}

// The result points into the given vector, so it holds only while that vector lives unchanged.
// Null when no key matches; the comparison is exact.
const FeatureInfo* FindFeature(const std::vector<FeatureInfo>& features, const std::string& key) {
    for (const FeatureInfo& f : features)
        if (f.key == key) return &f;
    return nullptr;
}

// The highest value the menu offers for the feature: its last choice, or 1 for a switch.
int32_t HighestValue(const FeatureInfo& feature) {
    return feature.choices.empty() ? 1 : int32_t(feature.choices.size()) - 1;
}

// The value within what the menu offers; a warning naming where it came from when it was not.
int32_t WithinRange(const FeatureInfo& feature, int64_t value, const char* from) {
    const int32_t high = HighestValue(feature);
    // Clamped in 64 bits before narrowing, so 5000000000 becomes the highest choice instead of
    // wrapping to some other number.
    const int32_t kept = int32_t(std::clamp<int64_t>(value, 0, high));
    if (kept != value)
        std::fprintf(stderr, "%s: %s=%lld is outside 0..%d; %d is taken\n", from, feature.key.c_str(),
                     static_cast<long long>(value), int(high), int(kept));
    return kept;
}

// Names in the settings file's section that no feature has.
void WarnUnknownKeys(const IniFile& document, const std::vector<FeatureInfo>& features) {
    // The preset's name shares the section with the feature keys, so it is exempt from the
    // warning.
    for (const std::string& key : document.Keys(kSection)) {
        if (key != "preset" && !FindFeature(features, key))
            std::fprintf(stderr, "%s: [%s] %s: no such feature\n", document.path.c_str(), kSection, key.c_str());
    }
}

}  // namespace

// Exact, lower-case words only. Empty text is not an off word, so callers must treat a missing key
// separately.
bool IsOffWord(const std::string& text) { return text == "0" || text == "off" || text == "false" || text == "no"; }

std::string ReadPreset(const IniFile& document) {
    std::string preset = document.Get(kSection, "preset");
    return preset.empty() ? "pure" : preset;
}

// A stored key wins over the preset; the preset counts only when the key is missing or empty. With
// three choices, "off" gives 0, "on" gives 1, "2" gives 2 and "9" is brought down to 2.
int32_t FeatureSetting(const IniFile& document, const FeatureInfo& feature, bool enhanced, const char* warnFrom) {
    if (feature.flags & quillmar::kNotStored) return 0;
    std::string stored = document.Get(kSection, feature.key);
    if (stored.empty()) return (enhanced && (feature.flags & quillmar::kEnhancedDefault)) ? 1 : 0;
    if (IsOffWord(stored)) return 0;
    int32_t value = ReadInt32(stored);
    if (value <= 0) value = 1;  // "on", "yes", "00", "-2": a word meaning on
    // Only a value above the range is a fault: the file reads 0 and below as "on".
    return warnFrom ? WithinRange(feature, value, warnFrom) : std::min(value, HighestValue(feature));
}

// The result runs parallel to features: values[i] belongs to features[i], and callers index both
// with the same number.
std::vector<int32_t> PresetValues(const IniFile& document, const std::vector<FeatureInfo>& features,
                                  const char* warnFrom) {
    bool enhanced = ReadPreset(document) == "enhanced";
    std::vector<int32_t> values;
    for (const FeatureInfo& f : features) values.push_back(FeatureSetting(document, f, enhanced, warnFrom));
    // When the file holds several of one exclusive page, the first keeps its value.
    for (size_t i = 0; i < features.size(); ++i) {
        if (!(features[i].flags & quillmar::kExclusiveInPage) || values[i] == 0) continue;
        // Only earlier entries are searched, and those already set to 0 no longer count. Three
        // exclusive features of one page reading 1, 0, 2 therefore end as 1, 0, 0.
        for (size_t j = 0; j < i; ++j) {
            if ((features[j].flags & quillmar::kExclusiveInPage) && features[j].page == features[i].page &&
                values[j] != 0) {
                values[i] = 0;
                break;
            }
        }
    }
    return values;
}

// Edits the document in memory only; saving is left to the caller. An index past the end or a
// feature that is not stored leaves it untouched.
void WriteFeatureChoice(IniFile& document, const std::vector<FeatureInfo>& features, size_t index, int32_t value) {
    if (index >= features.size() || (features[index].flags & quillmar::kNotStored)) return;
    if (ReadPreset(document) != "custom") {
        // Freeze what the preset gave every feature, so the other choices read
        // the same once the preset says "custom".
        std::vector<int32_t> preset = PresetValues(document, features);
        // Only missing keys are filled in, so text already in the file stays as it was written.
        // This has to come before the preset becomes "custom", because the enhanced defaults apply
        // only under "enhanced".
        for (size_t i = 0; i < features.size(); ++i) {
            if (features[i].flags & quillmar::kNotStored) continue;
            if (document.Get(kSection, features[i].key).empty())
                document.Set(kSection, features[i].key, std::to_string(preset[i]));
        }
        document.Set(kSection, "preset", "custom");
    }
    const FeatureInfo& changed = features[index];
    document.Set(kSection, changed.key, std::to_string(value));
    if (value == 0 || !(changed.flags & quillmar::kExclusiveInPage)) return;
    for (size_t i = 0; i < features.size(); ++i) {
        if (i == index || !(features[i].flags & quillmar::kExclusiveInPage) || features[i].page != changed.page)
            continue;
        // A missing key is not an off word, so it gets an explicit "0" as well; a key that already
        // says "off" keeps its wording.
        if (!IsOffWord(document.Get(kSection, features[i].key))) document.Set(kSection, features[i].key, "0");
    }
}

void LoadFeatureValues(const std::string& settingsPath, const std::string& featureList) {
    SettingsPath() = settingsPath;
    WriteFailed() = false;
    FeatureValueMap& values = FeatureValues();
    values.clear();
    // Values and gates are both emptied first, so a second load carries nothing over from the one
    // before.
    GatedFeatures().clear();
    std::vector<FeatureInfo> features = CopyFeatures();
    for (const FeatureInfo& f : features)
        if (f.flags & quillmar::kGated) GatedFeatures().insert(f.key);
    IniFile document(settingsPath);
    if (!settingsPath.empty()) document.Load();
    WarnUnknownKeys(document, features);
    std::vector<int32_t> preset = PresetValues(document, features, settingsPath.c_str());
    for (size_t i = 0; i < features.size(); ++i) values[features[i].key] = preset[i];

    size_t start = 0;
    // The bound is inclusive so that an empty list or a trailing comma yields one last empty item,
    // which is skipped; start then passes the size and the loop ends. "a=2,-b,c" sets a to 2, b to
    // 0 and c to 1, within each feature's range. A later item for the same key replaces an earlier
    // one.
    while (start <= featureList.size()) {
        size_t comma = featureList.find(',', start);
        if (comma == std::string::npos) comma = featureList.size();
        std::string item = TrimIni(std::string_view(featureList).substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        std::string key = item.substr(0, eq);
        int32_t value = 1;
        if (eq != std::string::npos)
            value = ReadInt32(item.substr(eq + 1));
        else if (item[0] == '-')
            key = item.substr(1), value = 0;
        if (const FeatureInfo* feature = FindFeature(features, key))
            value = WithinRange(*feature, value, "--features");
        else
            std::fprintf(stderr, "--features: %s: no such feature\n", key.c_str());
        values[key] = value;
    }
}

int32_t FeatureWithinRange(const std::string& key, int64_t value, const char* from) {
    const std::vector<FeatureInfo> features = CopyFeatures();
    const FeatureInfo* feature = FindFeature(features, key);
    if (feature) return WithinRange(*feature, value, from);
    // Without a feature there is no menu range, so the value is only limited to what int32_t can
    // hold.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool SetFeature(const std::string& key, int32_t value, std::string* failure) {
    FeatureValueMap& values = FeatureValues();
    values[key] = value;
    std::vector<FeatureInfo> features = CopyFeatures();
    const FeatureInfo* found = FindFeature(features, key);
    // The pointer becomes a position in this same copy of the list; the list's size stands for a
    // name that no feature has.
    const size_t index = found ? size_t(found - features.data()) : features.size();
    if (index < features.size() && value != 0 && (features[index].flags & quillmar::kExclusiveInPage)) {
        for (size_t i = 0; i < features.size(); ++i)
            if (i != index && (features[i].flags & quillmar::kExclusiveInPage) &&
                features[i].page == features[index].page)
                values[features[i].key] = 0;
    }
    const std::string& path = SettingsPath();
    if (path.empty() || index == features.size()) return true;

    // The file is read again instead of being written from the value map, so values given by
    // --features for this run do not end up in it.
    IniFile document(path);
    document.Load();
    WriteFeatureChoice(document, features, index, value);
    bool written = SaveOrReport(document, failure);

    if (features[index].flags & quillmar::kMirroredToLauncher) {
        // The launcher's file is looked for in the same directory as the settings file.
        std::filesystem::path launcherIni = quillmar::PathFromUtf8(path).parent_path() / "launcher.ini";
        IniFile launcher(quillmar::PathToUtf8(launcherIni));
        if (!quillmar::IsRegularFile(launcher.path)) return written;  // never created here
        launcher.Load();
        // The launcher gets a plain switch: a choice of 2 is written there as "1".
        launcher.Set("video", key, value != 0 ? "1" : "0");
        // The first failure is the one told.
        written = SaveOrReport(launcher, written ? failure : nullptr) && written;
    }
    return written;
}

bool SettingsWriteFailed() { return WriteFailed(); }

// The columns are key, page, flags as a decimal number, label and help. A sixth, with the choices
// joined by "|", appears only when the feature has choices.
std::string ListFeatures(const std::vector<FeatureInfo>& features) {
    std::string text;
    for (const FeatureInfo& f : features) {
        if (f.flags & quillmar::kNotStored) continue;
        text += f.key + "\t" + f.page + "\t" + std::to_string(f.flags) + "\t" + f.label + "\t" + f.help;
        if (!f.choices.empty()) {
            text += "\t";
            for (size_t i = 0; i < f.choices.size(); ++i) text += (i ? "|" : "") + f.choices[i];
        }
        text += "\n";
    }
    return text;
}

}  // namespace port
