#pragma once

namespace port {

// The game program's entry, shared by every build; `setName` is the build's set.
int GameMain(const char* setName, int argc, char** argv);

}  // namespace port
