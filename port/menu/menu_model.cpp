// The menu's pages and rows: the first page from its templates, the feature
// pages from the registry's options, commands and page records.
#include <algorithm>

#include "port/menu/menu.h"
#include "port/settings/feature_registry.h"
#include "port/settings/feature_values.h"
#include "port/settings/settings_file.h"

namespace port {

using quillmar::Feature;
using quillmar::FeatureCommand;
using quillmar::FeaturePage;
using quillmar::FeatureRegistry;

namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// An empty list gives 0 instead of -1, so the result still has to be checked against the list
// before it is used as an index.
int32_t ClampIndex(int32_t index, size_t count) {
    const int32_t last = count == 0 ? 0 : int32_t(std::min<size_t>(count - 1, INT32_MAX));
    return std::clamp(index, 0, last);
}

}  // namespace

// Moves over the definition only. Page, cursor, slot and status stay as they are, whatever fresh
// holds in those fields.
void MenuModel::Install(MenuModel&& fresh) {
    groups = std::move(fresh.groups);
    options = std::move(fresh.options);
    commands = std::move(fresh.commands);
    pages = std::move(fresh.pages);
    readValue = std::move(fresh.readValue);
    writeValue = std::move(fresh.writeValue);
    speedNames = std::move(fresh.speedNames);
    speedHelp = std::move(fresh.speedHelp);
    isMuted = std::move(fresh.isMuted);
    setMuted = std::move(fresh.setMuted);
    selectKeyName = std::move(fresh.selectKeyName);
    backKeyName = std::move(fresh.backKeyName);
    // The new list of names may be shorter than the one the index was chosen from.
    speedIndex = ClampIndex(speedIndex, speedNames.size());
    // The rows hold indexes into the lists just replaced, so an open menu needs new ones at once;
    // a closed one gets them in Show.
    if (open) BuildRows();
}

void MenuModel::Show() {
    status.clear();
    // The page and cursor are kept, so the menu comes back where it was closed.
    BuildRows();
    open = 1;
}

// The pointer leads into pages and is valid only until Install replaces them. Where names repeat,
// the first record is used.
const MenuPage* MenuModel::FindPage(const std::string& name) const {
    for (const MenuPage& p : pages)
        if (p.name == name) return &p;
    return nullptr;
}

bool MenuModel::PageHasContent(const std::string& name) const {
    if (name.empty()) return true;
    auto named = [&](const std::string& n) {
        return std::any_of(options.begin(), options.end(), [&](const MenuOption& o) { return o.page == n; }) ||
               std::any_of(commands.begin(), commands.end(), [&](const MenuCommand& c) { return c.page == n; });
    };
    if (named(name)) return true;
    // Children only: content two levels down does not count.
    for (const MenuPage& p : pages)
        if (p.parent == name && p.name != name && named(p.name)) return true;
    return false;
}

void MenuModel::SetSpeedIndex(int32_t index) { speedIndex = ClampIndex(index, speedNames.size()); }

void MenuModel::EnterPage(const std::string& name) {
    // Remembers the row to return to; Back takes these cursors off in reverse order.
    cursorStack.push_back(cursor);
    page = name;
    cursor = 0;
    BuildRows();
}

void MenuModel::Back() {
    const MenuPage* record = FindPage(page);
    // A page without a record has no known parent and leads to the first page.
    page = record ? record->parent : std::string();
    cursor = 0;
    if (!cursorStack.empty()) {
        cursor = cursorStack.back();
        cursorStack.pop_back();
    }
    // The first page has nothing above it, so leftover cursors from deeper pages would be restored
    // wrongly later.
    if (page.empty()) cursorStack.clear();
    BuildRows();
}

// Derives rows from the definition and the current page. It has to run after every change of
// either, since drawing and keys read only the finished rows.
void MenuModel::BuildRows() {
    rows.clear();
    templates.clear();
    // A page can lose its content when a new definition comes in. The menu then falls back to the
    // first page, and the oldest stacked cursor is the one that belonged there.
    if (!page.empty() && !PageHasContent(page)) {
        page.clear();
        cursor = cursorStack.empty() ? 0 : cursorStack.front();
        cursorStack.clear();
    }
    if (page.empty()) {
        bool divider = false;
        auto add = [&](MenuRowKind kind, uint64_t index, std::string linked = {}) {
            // The flag waits for the first row a group really adds. A group whose leading items
            // are hidden still gets its divider, and one without rows leaves none behind.
            rows.push_back(MenuRow{kind, index, std::move(linked), uint8_t(divider ? 1 : 0)});
            divider = false;
        };
        for (const auto& group : groups) {
            divider = !rows.empty();
            for (const MenuItem& item : group) {
                // Each item is stored even if it gives no row, so t is the template's index and
                // not the row's. DescribeRow and Press use it to find the text and the action.
                const uint64_t t = templates.size();
                templates.push_back(item);
                switch (item.kind) {
                    case MenuItemKind::SaveState: add(MenuRowKind::SaveState, t); break;
                    case MenuItemKind::LoadState: add(MenuRowKind::LoadState, t); break;
                    case MenuItemKind::Slot: add(MenuRowKind::Slot, t); break;
                    case MenuItemKind::Speed:
                        if (!speedNames.empty()) add(MenuRowKind::Speed, t);
                        break;
                    case MenuItemKind::FeaturePages: {
                        // Commands that name no page stand directly on the first page, as no link
                        // would lead to them.
                        for (size_t c = 0; c < commands.size(); ++c)
                            if (commands[c].page.empty()) add(MenuRowKind::Command, c);
                        std::vector<std::string> linked;
                        // Pages with a template of their own are noted beforehand in all groups,
                        // including later ones, so they are not linked a second time here.
                        for (const auto& g : groups)
                            for (const MenuItem& it : g)
                                if (it.kind == MenuItemKind::PageLink) linked.push_back(it.label);
                        auto link = [&](const std::string& name) {
                            if (name.empty() || std::find(linked.begin(), linked.end(), name) != linked.end()) return;
                            linked.push_back(name);
                            const MenuPage* record = FindPage(name);
                            // A page with a parent gets no link here and is listed on its parent's
                            // page instead. A page without a record counts as having none.
                            if (!record || record->parent.empty()) add(MenuRowKind::PageLink, 0, name);
                        };
                        // Links follow the first appearance of each name: options on the pages
                        // "B", "A", "B" give links to "B" and then "A".
                        for (const MenuOption& o : options) link(o.page);
                        for (const MenuCommand& c : commands) link(c.page);
                        break;
                    }
                    case MenuItemKind::PageLink:
                        if (!item.label.empty() && PageHasContent(item.label))
                            add(MenuRowKind::PageLink, t, item.label);
                        break;
                    case MenuItemKind::Action: add(MenuRowKind::Action, t); break;
                    case MenuItemKind::Quit: add(MenuRowKind::Quit, t); break;
                    case MenuItemKind::Resume: add(MenuRowKind::Resume, t); break;
                    case MenuItemKind::Sound:
                        // Without both callables the row could not show or change the state, so it
                        // is left out.
                        if (isMuted && setMuted) add(MenuRowKind::Sound, t);
                        break;
                }
            }
        }
    } else {
        // A feature page lists its commands, then its child pages, then its options.
        for (size_t c = 0; c < commands.size(); ++c)
            if (commands[c].page == page) rows.push_back(MenuRow{MenuRowKind::Command, c, {}, 0});
        for (const MenuPage& p : pages)
            if (p.parent == page && p.name != page && PageHasContent(p.name))
                rows.push_back(MenuRow{MenuRowKind::PageLink, 0, p.name, 0});
        for (size_t o = 0; o < options.size(); ++o)
            if (options[o].page == page) rows.push_back(MenuRow{MenuRowKind::Option, o, {}, 0});
        // Back is added without a condition, so a feature page never ends up without rows.
        rows.push_back(MenuRow{MenuRowKind::Back, 0, {}, 0});
    }
    // The list may have become shorter; a cursor at 7 with five rows moves to 4.
    cursor = ClampIndex(cursor, rows.size());
}

// Builds a new definition from the registry on every opening, then installs and shows it. Speed,
// slot and page carry over because Install leaves them alone.
void Menu::Open(bool offerStates) {
    const FeatureRegistry& registry = FeatureRegistry::Instance();
    MenuModel fresh;
    fresh.speedNames.clear();
    std::vector<MenuItem> first;
    for (const FeaturePage& p : registry.pages) {
        fresh.pages.push_back(MenuPage{Text(p.name), Text(p.parent), Text(p.help), 0});
        // These pages form a group of their own at the top; one with a parent stays below that
        // parent even if it is marked for the first page.
        if (p.onFirstPage && Text(p.parent).empty())
            first.push_back(MenuItem{MenuItemKind::PageLink, 0, Text(p.name), {}});
    }
    if (!first.empty()) fresh.groups.push_back(std::move(first));
    // Without states the three rows are missing, but the chosen slot number stays in the model.
    if (offerStates)
        fresh.groups.push_back({{MenuItemKind::SaveState}, {MenuItemKind::LoadState}, {MenuItemKind::Slot}});
    // The action numbers here and in the next group are the ones HandleKeys turns into results: 1
    // coin, 2 player 2, 3 reset, 4 test switch.
    fresh.groups.push_back({
        {MenuItemKind::FeaturePages},
        {MenuItemKind::Speed},
        {MenuItemKind::Sound},
        {MenuItemKind::Action, 1, "Insert coin", "Puts a coin in the first slot."},
        {MenuItemKind::Action, 2, "Player 2 joins",
         "Presses player 2's Start: with a coin in (or free play), a second player to practise against."},
        {MenuItemKind::Action, 4, "Test menu",
         "The game's own operator menu (the board's test switch, F2): its settings, such as difficulty and "
         "rounds. Its Exit row goes back."},
    });
    fresh.groups.push_back({
        {MenuItemKind::Action, 3, "Reset", "Starts the board again, as if switched off and on."},
        {MenuItemKind::Quit},
        {MenuItemKind::Resume},
    });
    // Every feature gives exactly one option in the same order. The value callables below depend
    // on this, as they use the option's index as the feature's index.
    for (const Feature& f : registry.features) {
        MenuOption option{Text(f.page), Text(f.label), Text(f.help), {}};
        for (const char* c : f.choices) option.choices.push_back(Text(c));
        fresh.options.push_back(std::move(option));
    }
    // The order is kept here too, so chosenCommand is also an index into the registry's commands.
    for (const FeatureCommand& c : registry.commands)
        fresh.commands.push_back(MenuCommand{Text(c.page), Text(c.label), Text(c.help)});
    // The registry is read at the moment of the call, by index.
    fresh.readValue = [](uint64_t i) {
        const auto& features = FeatureRegistry::Instance().features;
        // An index past the end reads as 0, which the menu shows as off or as the first choice.
        return i < features.size() ? RawFeatureValue(Text(features[i].key)) : 0;
    };
    fresh.writeValue = [](uint64_t i, int32_t value) {
        const auto& features = FeatureRegistry::Instance().features;
        std::string failure;
        // The failure text goes back to Press, which puts it in the status line.
        if (i < features.size()) SetFeature(Text(features[i].key), value, &failure);
        return failure;
    };
    // The flag lives in Menu and not in the model, so a new definition does not reset it.
    fresh.isMuted = [this] { return muted != 0; };
    fresh.setMuted = [this](bool on) { muted = on ? 1 : 0; };
    // The order has to match SpeedDivisor, which takes the index as a power of two: "1/4" is index
    // 2 and gives 4.
    fresh.speedNames = {"Full", "1/2", "1/4", "1/8"};
    fresh.speedHelp =
        "Left/Right: slow motion. While playing, P (or a click of the right stick) stops the game and starts it "
        "again; O (or, once stopped, the left trigger) goes on by one frame; - and = change the speed.";
    fresh.selectKeyName = "Enter or A";
    fresh.backKeyName = "Esc";
    // Install has to come first, as Show builds the rows from the definition it finds in the
    // model.
    model.Install(std::move(fresh));
    model.Show();
}

}  // namespace port
