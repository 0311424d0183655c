#include "port/game_main.h"

#include <cstdio>

namespace port {

int GameMain(const char* setName, int, char**) {
    // The window, options and run loop arrive with the front end; until then the
    // program only proves that it builds and links.
    std::fprintf(stderr, "%s-game: the front end is not built yet; nothing to run\n", setName);
    return 0;
}

}  // namespace port
