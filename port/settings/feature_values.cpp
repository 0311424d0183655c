/*
 * Holds the feature values, the gated keys and the work RAM pointer as process-wide state behind
 * plain functions. RawFeatureValue reads the stored number and FeatureValue adds the gate, whose
 * function comes from the registry. SetWorkRam must run before the first WorkRam call.
 */
#include "port/settings/feature_values.h"

#include "port/settings/settings_file.h"

namespace port {

namespace {
uint8_t* workRamStart = nullptr;
}

FeatureValueMap& FeatureValues() {
    static FeatureValueMap values;
    return values;
}

std::set<std::string, std::less<>>& GatedFeatures() {
    static std::set<std::string, std::less<>> gated;
    return gated;
}

std::vector<FeatureInfo> CopyFeatures() {
    std::vector<FeatureInfo> out;
    for (const quillmar::Feature& f : FeatureRegistry::Instance().features) {
        FeatureInfo info{f.key, f.page, f.label, f.help, f.flags, {}};
        for (const char* c : f.choices) info.choices.emplace_back(c);
        out.push_back(std::move(info));
    }
    return out;
}

int32_t RawFeatureValue(std::string_view key) {
    const FeatureValueMap& values = FeatureValues();
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

int32_t FeatureValue(std::string_view key) {
    int32_t value = RawFeatureValue(key);
    if (value == 0) return 0;
    bool (*gate)() = FeatureRegistry::Instance().featureGate;
    // The gate is asked only for a gated key with a non-zero value, and afresh on each such read,
    // so a change of its answer shows at once. Without a gate function the stored value stands.
    if (gate && GatedFeatures().count(key) != 0 && !gate()) return 0;
    return value;
}

bool FeatureEnabled(std::string_view key) { return FeatureValue(key) != 0; }

void ResetSessionFeatures() {
    for (const quillmar::Feature& f : FeatureRegistry::Instance().features)
        if (f.flags & quillmar::kNotStored) FeatureValues()[f.key] = 0;
}

// firstByte has to stay valid while WorkRam is in use and cover 65536 bytes, since WorkRam's mask
// allows offsets 0 to 0xFFFF.
void SetWorkRam(uint8_t* firstByte) { workRamStart = firstByte; }

uint8_t* WorkRam(uint32_t address) { return workRamStart + (address & 0xFFFF); }

void ClearFeaturesForTest() {
    FeatureRegistry::Instance() = FeatureRegistry{};
    FeatureValues().clear();
    GatedFeatures().clear();
    LoadFeatureValues("", "");
}

}  // namespace port
