#pragma once
// The in-game menu: its model (pages and rows built from the feature registry
// and a fixed set of first-page templates, the cursor of each page, the
// speed, slot and status), the keys that move through it and the results
// that the Port carries out.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace port {

enum class MenuItemKind : int32_t {
    SaveState = 0,
    LoadState = 1,
    Slot = 2,
    Speed = 3,
    FeaturePages = 4,
    PageLink = 5,
    Action = 6,
    Quit = 7,
    Resume = 8,
    Sound = 9,
};

enum class MenuRowKind : int32_t {
    SaveState = 0,
    LoadState = 1,
    Slot = 2,
    Speed = 3,
    Action = 4,
    Quit = 5,
    Resume = 6,
    Command = 7,
    PageLink = 8,
    Option = 9,
    Back = 10,
    Sound = 11,
};

// Menu keys: only newly pressed ones are passed in.
enum MenuKey : uint32_t {
    kMenuUp = 0x01,
    kMenuDown = 0x02,
    kMenuLeft = 0x04,
    kMenuRight = 0x08,
    kMenuSelect = 0x10,
    kMenuBack = 0x20,
};

enum class MenuChoiceCode : int32_t { None = 0, SaveState = 1, LoadState = 2, Quit = 3, Action = 4, Command = 5 };

struct MenuChoice {
    MenuChoiceCode code = MenuChoiceCode::None;
    int32_t value = 0;
};

enum class MenuResult : int32_t {
    None = 0,
    SaveState = 1,
    LoadState = 2,
    InsertCoin = 3,
    PlayerTwoStart = 4,
    TestSwitch = 5,
    Reset = 6,
    FeatureCommand = 7,
    Quit = 8,
};

// A row template of the first page.
struct MenuItem {
    MenuItemKind kind;
    int32_t action;  // Action: 1 coin, 2 player 2 joins, 3 reset, 4 test menu
    std::string label;
    std::string help;

    MenuItem(MenuItemKind k, int32_t a = 0, std::string l = {}, std::string h = {})
        : kind(k), action(a), label(std::move(l)), help(std::move(h)) {}
};

struct MenuRow {
    MenuRowKind kind;
    uint64_t index = 0;  // template, option or command index
    std::string page;    // PageLink: the page it leads to
    uint8_t separator = 0;
};

struct MenuOption {
    std::string page, label, help;
    std::vector<std::string> choices;  // empty: a switch
};

struct MenuCommand {
    std::string page, label, help;
};

struct MenuPage {
    std::string name, parent, help;
    uint8_t countOptions = 0;
};

struct MenuModel {
    // The definition: replaced whole by every Install.
    std::vector<std::vector<MenuItem>> groups;
    std::vector<MenuOption> options;
    std::vector<MenuCommand> commands;
    std::vector<MenuPage> pages;
    std::function<int32_t(uint64_t)> readValue;
    // Stores an option's value; what went wrong storing it ("" nothing), for the status line.
    std::function<std::string(uint64_t, int32_t)> writeValue;
    std::vector<std::string> speedNames{"Full", "1/2", "1/4", "1/8"};
    std::string speedHelp;
    std::function<bool()> isMuted;
    std::function<void(bool)> setMuted;
    std::string selectKeyName;
    std::string backKeyName;
    // The state: survives every Install.
    std::vector<MenuItem> templates;
    uint8_t open = 0;
    std::vector<MenuRow> rows;
    std::string page;
    int32_t cursor = 0;
    std::vector<int32_t> cursorStack;
    int32_t speedIndex = 0;
    int32_t slot = 1;
    std::string status;

    void Install(MenuModel&& fresh);
    void Show();
    void BuildRows();
    void EnterPage(const std::string& name);
    void Back();
    bool PageHasContent(const std::string& name) const;
    const MenuPage* FindPage(const std::string& name) const;
    void SetSpeedIndex(int32_t index);
    MenuChoice Press(uint32_t keys);

    int32_t ReadOption(uint64_t index) const { return readValue ? readValue(index) : 0; }
};

// The state slot one step up (step > 0, 9 wraps to 1) or down (1 wraps to 9).
int32_t StepSlot(int32_t slot, int32_t step);

class Menu {
public:
    uint8_t muted = 0;
    MenuModel model;
    uint64_t chosenCommand = 0;

    Menu() = default;
    // The callables hold this menu's address.
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void Open(bool offerStates);
    bool IsOpen() const { return model.open != 0; }
    void Close() { model.open = 0; }
    MenuResult HandleKeys(uint32_t keys);
    // A player input word: the directions, the attack buttons or Start select.
    MenuResult HandlePad(uint16_t word);

    // Frames run on every d-th tick of the screen: 1, 2, 4 or 8.
    int32_t SpeedDivisor() const;
    void SetSpeedDivisor(int32_t divisor);
};

}  // namespace port
