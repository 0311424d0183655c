/*
 * Gives each menu test an empty registry, helpers to fill it, and readable names for the rows that
 * result. Tests register features, commands and pages first, then open the menu or enter a page,
 * and find rows by name instead of by position. The registry is emptied again afterwards, so
 * nothing registered here reaches a later test.
 */
#pragma once
// The registry is process-wide: every menu test starts from an empty one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/menu/menu.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"

namespace menu_test {

using namespace port;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFeaturesForTest(); }
    void TearDown() override { ClearFeaturesForTest(); }

    static quillmar::FeatureRegistry& Registry() { return quillmar::FeatureRegistry::Instance(); }
    // The features these builds register.
    static void BuildsFeatures() {
        RegisterTrainingFeatures();
        RegisterFrontFeatures();
    }
    static void AddFeature(const char* key, const char* page, std::vector<const char*> choices = {}) {
        Registry().features.push_back({key, page, key, "help of a feature", 0, std::move(choices)});
    }
    static void AddCommand(const char* name, const char* page) {
        Registry().commands.push_back({name, page, name, "help of a command"});
    }
    static void AddPage(const char* name, const char* parent, uint8_t onFirstPage = 0) {
        Registry().pages.push_back({name, parent, "", onFirstPage});
    }

    // A short name for each row: kinds by number, the page of a link.
    static std::vector<std::string> Names(const MenuModel& m) {
        // Indexed by the number of the row's kind, so the order must match MenuRowKind; a kind
        // inserted in the middle would shift every name after it.
        static const char* const kinds[] = {"SaveState", "LoadState", "Slot", "Speed",  "Action", "Quit",
                                            "Resume",    "Command",   "Link", "Option", "Back",   "Sound"};
        std::vector<std::string> names;
        for (const MenuRow& r : m.rows) {
            std::string name = kinds[int(r.kind)];
            if (r.kind == MenuRowKind::PageLink) name += ":" + r.page;
            // The index points into a different list for each kind, so it is used only once the
            // kind is known.
            if (r.kind == MenuRowKind::Action) name += ":" + m.templates[r.index].label;
            if (r.kind == MenuRowKind::Option) name += ":" + m.options[r.index].label;
            if (r.kind == MenuRowKind::Command) name += ":" + m.commands[r.index].label;
            if (r.separator) name = "--" + name;
            names.push_back(name);
        }
        return names;
    }
    // Returns the first match, with or without the separator mark: "Link:Game" also finds
    // "--Link:Game". An unknown name fails the test but does not stop it, and 0 is returned.
    static int32_t RowOf(const MenuModel& m, const std::string& name) {
        const auto names = Names(m);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name || names[i] == "--" + name) return int32_t(i);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
};

}  // namespace menu_test
