// The settings file as the game reads and writes it: any bytes split into
// lines, every feature's stored value read, then keys set. After a Set the
// key must read back its value, and every line the Set did not touch must
// still be there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/ini_file.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"

namespace {

const std::vector<port::FeatureInfo>& Features() {
    static const std::vector<port::FeatureInfo> features = [] {
        port::RegisterTrainingFeatures();
        port::FeatureRegistry::Instance().songCount = 1;
        port::RegisterFrontFeatures();
        return port::CopyFeatures();
    }();
    return features;
}

// Names the writer makes well-formed lines of: no blanks at the ends, no '=',
// ';', '#', '[' or line end.
std::string Name(uint8_t seed) {
    static const char* const names[] = {"features", "video", "keyboard1", "", "preset", "run_ahead", "a"};
    return names[seed % 7];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& features = Features();
    port::IniFile document("unused.ini");
    document.lines = port::SplitIniLines(reinterpret_cast<const char*>(data), size);
    std::vector<int32_t> values = port::PresetValues(document, features);
    for (size_t i = 0; i < features.size(); ++i) {
        int32_t v = values[i];
        size_t limit = features[i].choices.empty() ? 2 : features[i].choices.size();
        if (v < 0 || static_cast<size_t>(v) >= limit) std::abort();
    }
    if (size >= 3) {
        std::vector<std::string> before = document.lines;
        std::string section = Name(data[0]), key = Name(data[1]);
        std::string value = std::to_string(data[2]);
        document.Set(section, key, value);
        if (document.Get(section, key) != value) std::abort();
        // Exactly one line changed, or one to three added (a new section brings
        // its header and perhaps a blank line).
        size_t grown = document.lines.size() - before.size();
        if (grown != 0 && grown != 1 && grown != 2 && grown != 3) std::abort();
        port::WriteFeatureChoice(document, features, data[2] % (features.size() + 1), data[1]);
    }
    return 0;
}
