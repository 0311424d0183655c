// What the controls editor starts from and shows.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/base/files.h"
#include "launcher/core/controls_model.h"
#include "port/settings/sdl_binding_names.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// A launcher folder of the test's own, removed with the object. The name has a letter outside
// ASCII to exercise the UTF-8 path conversions, and a random number to keep runs apart.
struct Folder {
    fs::path path;
    Folder() {
        std::random_device rd;
        path = fs::temp_directory_path() / quillmar::PathFromUtf8("editor ã " + std::to_string(rd()));
        fs::create_directories(path / "user");
    }
    ~Folder() {
        // With an error code a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void Write(const char* rel, const std::string& text) {
        RealFileOps().Write(quillmar::PathToUtf8(path / rel), text);
    }
    // Reads the folder anew at each call, so files must be written before it.
    port::BindingTable Load() { return LoadEditorBindings(quillmar::PathToUtf8(path), port::SdlBindingNames()); }
};

TEST(ControlsModel, StartingTable) {
    // Player 2's factory keys in action order, starting with up; 0 means no key, as for the last
    // two actions.
    const int32_t player2[] = {SDL_SCANCODE_I,
                               SDL_SCANCODE_K,
                               SDL_SCANCODE_J,
                               SDL_SCANCODE_L,
                               SDL_SCANCODE_R,
                               SDL_SCANCODE_T,
                               SDL_SCANCODE_Y,
                               SDL_SCANCODE_F,
                               SDL_SCANCODE_G,
                               SDL_SCANCODE_H,
                               SDL_SCANCODE_2,
                               SDL_SCANCODE_6,
                               0,
                               0};
    const port::BindingTable defaults = port::BuildBindingTable(port::GetDefaultBindings());
    {
        Folder f;  // neither file: the factory table
        port::BindingTable t = f.Load();
        for (int a = 0; a < port::kActionCount; ++a) {
            EXPECT_EQ(t.keys[1][a], player2[a]) << a;
            EXPECT_EQ(t.keys[0][a], defaults.keys[0][a]) << a;
            EXPECT_EQ(t.pads[1][a], defaults.pads[1][a]) << a;
        }
    }
    {
        // A file that exists but lacks a player's section leaves that player without keys; the
        // factory keys do not fill in.
        Folder f;  // controles.ini without [keyboard2]: player 2 has no keys
        f.Write("controles.ini", "[keyboard1]\nup=W\n");
        port::BindingTable t = f.Load();
        EXPECT_EQ(t.keys[0][0], SDL_SCANCODE_W);
        for (int a = 0; a < port::kActionCount; ++a) EXPECT_EQ(t.keys[1][a], 0) << a;
    }
    {
        // The other two files both set player 1's up, to W and E, yet it stays the factory's Up
        // arrow because user/jogo.ini does not name it.
        Folder f;  // user/jogo.ini alone decides
        f.Write("controles.ini", "[keyboard1]\nup=W\n");
        f.Write("user/jogo.ini", "[keyboard2]\nup=Q\n");
        f.Write("user/treino.ini", "[keyboard1]\nup=E\n");
        port::BindingTable t = f.Load();
        EXPECT_EQ(t.keys[0][0], SDL_SCANCODE_UP);
        EXPECT_EQ(t.keys[1][0], SDL_SCANCODE_Q);
    }
}

TEST(ControlsModel, PadChoices) {
    const std::vector<PadChoice> choices = BuildPadChoices();
    // One empty choice, buttons 0 to 25 and the two trigger axes 4 and 5. A choice is a button and
    // an axis, with -1 for the one not used.
    ASSERT_EQ(choices.size(), 29u);
    EXPECT_EQ(choices[0], PadChoice{});
    EXPECT_EQ(choices[1], (PadChoice{0, -1}));
    EXPECT_EQ(choices[26], (PadChoice{25, -1}));
    EXPECT_EQ(choices[27], (PadChoice{-1, 4}));
    EXPECT_EQ(choices[28], (PadChoice{-1, 5}));
    auto sdlName = [](int32_t b) { return SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(b)); };
    EXPECT_EQ(PadChoiceName(choices[0], sdlName), "Sem botão");
    EXPECT_EQ(PadChoiceName(choices[1], sdlName), "Inferior (A / Cruz)");
    EXPECT_EQ(PadChoiceName(choices[28], sdlName), "Gatilho direito (RT / R2)");
    EXPECT_EQ(PadChoiceName(PadChoice{6, 4}, sdlName), "Gatilho esquerdo (LT / L2)");  // the axis first
    // A button without a Portuguese label falls back to the name the callback gives, here SDL's
    // own.
    EXPECT_EQ(PadChoiceName(PadChoice{8, -1}, sdlName), "rightstick");
    EXPECT_EQ(PadChoiceIndex(choices, PadChoice{-1, 5}), 28);
    EXPECT_EQ(PadChoiceIndex(choices, PadChoice{-1, 0}), 0);  // a stick axis matches nothing
    // Button 40 is not in the list, so the index falls back to 0, the choice for no button.
    EXPECT_EQ(PadChoiceIndex(choices, PadChoice{40, -1}), 0);
}

TEST(ControlsModel, RestoreFactoryTouchesOnePlayerAndDevice) {
    port::BindingTable t = FactoryBindings();
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < port::kActionCount; ++a) {
            // Filler that differs by action, so a restore that reached the wrong keys would show.
            t.keys[p][a] = 100 + a;
            t.pads[p][a] = port::PadControl{20, -1};
        }
    // Copied before the restore, as the reference for everything that must stay as edited.
    const port::BindingTable edited = t;
    // Player index 1 and true select the second player's pad; that player's keys and all of the
    // first player's bindings must keep the filler.
    RestoreFactory(t, 1, true);
    const port::BindingTable factory = FactoryBindings();
    for (int a = 0; a < port::kActionCount; ++a) {
        EXPECT_EQ(t.pads[1][a], factory.pads[1][a]);
        EXPECT_EQ(t.keys[1][a], edited.keys[1][a]);
        EXPECT_EQ(t.keys[0][a], edited.keys[0][a]);
        EXPECT_EQ(t.pads[0][a], edited.pads[0][a]);
    }
}

}  // namespace
}  // namespace launcher
