#pragma once
// The current value of every feature, read by the frame hooks, the menu and the
// front end; changed only by LoadFeatureValues, SetFeature and
// ResetSessionFeatures (settings_file.h). Also the feature code's view of the
// 68000's work RAM.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "port/settings/feature_registry.h"

namespace port {

using quillmar::FeatureRegistry;

// An owned copy of a Feature row.
struct FeatureInfo {
    std::string key;
    std::string page;
    std::string label;
    std::string help;
    uint32_t flags = 0;
    std::vector<std::string> choices;
};

using FeatureValueMap = std::map<std::string, int32_t, std::less<>>;

// The values by key (a key without an entry reads 0) and the keys that were
// gated when the values were last loaded.
FeatureValueMap& FeatureValues();
std::set<std::string, std::less<>>& GatedFeatures();

std::vector<FeatureInfo> CopyFeatures();

// The value as the game sees it: 0 for a gated feature while the gate says no.
int32_t FeatureValue(std::string_view key);
bool FeatureEnabled(std::string_view key);
// The stored value, never gated (what the menu shows and changes).
int32_t RawFeatureValue(std::string_view key);
// Every not-stored feature back to 0 (the menu's Reset).
void ResetSessionFeatures();

// Feature code reaches work RAM through WorkRam: the byte at the address's low
// 16 bits, so 0xFF8000 and 0x8000 name the same byte.
void SetWorkRam(uint8_t* firstByte);
uint8_t* WorkRam(uint32_t address);

// Empties the registry, the values and the settings path: the registry lives
// for the process, and each test starts from nothing.
void ClearFeaturesForTest();

}  // namespace port
