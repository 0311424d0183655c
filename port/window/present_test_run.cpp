/*
 * Draws the last picture of a run offscreen through the presenter's GPU code and saves the result
 * as a PNG. Colours are adjusted first, then the output size and the picture's rectangle are
 * worked out as for a window, and the drawn pixels go to the file.
 */
#include "port/window/present_test_run.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "port/run/png_file.h"
#include "port/run/port.h"
#include "port/settings/colour_table.h"
#include "port/settings/front_features.h"
#include "port/window/picture_geometry.h"
#include "port/window/presenter.h"
#include "port/window/window_input.h"

namespace port {

int RunPresentTest(const Port& port) {
    std::vector<uint32_t> picture;
    int32_t pw = 0, ph = 0;
    FramePicture(port, picture, pw, ph);
    // The window's picture settings, as its presenter applies them.
    if (port.options.brightness != 0 || port.options.contrast != 100)
        AdjustPixels(BuildColourTable(port.options.brightness, port.options.contrast), picture.data(), picture.size(),
                     picture.data());
    const int32_t shape = DisplayShape();
    const int32_t scaling = DisplayScaling();
    // Without a given height 672 is used, three times 224 lines. A 384-wide picture at 4:3 then
    // gets a width of 896.
    const int32_t h = port.options.presentHeight > 0 ? port.options.presentHeight : 672;
    const int32_t w =
        port.options.presentWidth > 0
            ? port.options.presentWidth
            : static_cast<int32_t>(std::lroundf(static_cast<float>(h) * PixelAspect(pw, ph, shape, kFourThirds)));
    const PictureRectF rect = PictureRect(w, h, pw, ph, shape, scaling);
    std::vector<uint32_t> out;
    std::string error;
    // The video subsystem must be up before a GPU device is made. The first failure stops the
    // chain, so no file is written from a picture that was not drawn.
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) && PresentTest(picture.data(), pw, ph, w, h, rect, scaling, out, error);
    if (ok) ok = WritePng(port.options.presentTest, out.data(), w, h);
    if (ok) return 0;
    // A failed video start never reaches PresentTest and leaves `error` empty, so SDL's own
    // message is used.
    if (error.empty()) error = SDL_GetError();
    std::fprintf(stderr, "--present-test: %s\n", error.c_str());
    return 1;
}

}  // namespace port
