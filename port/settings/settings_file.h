#pragma once
// Feature values at the start of a run, from the settings file's [features]
// section and --features, and the file kept in step when a feature changes
// during the run. Also the text of --list-features.
#include <cstdint>
#include <string>
#include <vector>

#include "port/settings/feature_values.h"
#include "port/settings/ini_file.h"

namespace port {

// Keeps the settings path for SetFeature and loads every registered feature's
// value from the file, then applies the --features list (for this run only).
void LoadFeatureValues(const std::string& settingsPath, const std::string& featureList);

// The one way a feature changes during a run; writes the settings file (and
// launcher.ini for a mirrored feature) when a settings path was given. A
// write that fails is said on standard error; false then, with its message in
// *failure when asked. The value is kept for the run either way.
bool SetFeature(const std::string& key, int32_t value, std::string* failure = nullptr);

// True once a write of SetFeature failed since LoadFeatureValues.
bool SettingsWriteFailed();

// The value within the range the menu offers for the feature, with the
// warning the settings file and --features give, naming `from`, when it was
// not. A name no feature has keeps its value (within the type).
int32_t FeatureWithinRange(const std::string& key, int64_t value, const char* from);

// Stores one feature's value in the document, freezing the preset first.
void WriteFeatureChoice(IniFile& document, const std::vector<FeatureInfo>& features, size_t index, int32_t value);
// What the file gives each feature, within the menu's range; a value above
// it is warned of, naming warnFrom, when warnFrom is not null.
std::vector<int32_t> PresetValues(const IniFile& document, const std::vector<FeatureInfo>& features,
                                  const char* warnFrom = nullptr);
std::string ReadPreset(const IniFile& document);
int32_t FeatureSetting(const IniFile& document, const FeatureInfo& feature, bool enhanced,
                       const char* warnFrom = nullptr);
bool IsOffWord(const std::string& text);

// One tab-separated line per stored feature.
std::string ListFeatures(const std::vector<FeatureInfo>& features);

}  // namespace port
