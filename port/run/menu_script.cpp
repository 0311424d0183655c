// The --menu script F0:KEYS[:FILE]: at frame F0 the menu opens, the keys are
// pressed as pad words, the menu is drawn to FILE when still open, and closed.
#include <string_view>

#include "port/menu/menu_draw.h"
#include "port/run/frame_scripts.h"
#include "port/run/png_file.h"
#include "port/run/port.h"

namespace port {

namespace {

uint16_t ScriptWord(char c) {
    switch (c) {
        case 'u': return 0x8;
        case 'd': return 0x4;
        case 'l': return 0x2;
        case 'r': return 0x1;
        case 'a': return 0x10;
        default: return 0;
    }
}

}  // namespace

void Port::MenuScript() {
    const std::string_view script = options.menu;
    if (script.empty() || LeadingDecimal(script) != frameCount) return;
    const size_t colon = script.find(':');
    std::string_view keys, file;
    if (colon != std::string_view::npos) {
        keys = script.substr(colon + 1);
        const size_t second = keys.find(':');
        if (second != std::string_view::npos) {
            file = keys.substr(second + 1);
            keys = keys.substr(0, second);
        }
    }
    menu.Open(true);
    for (char c : keys) MenuAction(menu.HandlePad(ScriptWord(c)));
    if (!file.empty() && menu.IsOpen()) {
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
        MenuSnapshot(pixels, width, height);
        DrawMenu(menu.model, pixels.data(), width, height);
        WritePng(std::string(file), pixels.data(), width, height);
    }
    menu.Close();
}

}  // namespace port
