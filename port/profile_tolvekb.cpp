/*
 * Binds the shared entry point to the Tolvekb set's profile.
 */
#include "port/game_main.h"
#include "port/settings/game_profile.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TolvekbProfile(); }

int main(int argc, char** argv) { return port::EntryPoint(argc, argv); }
