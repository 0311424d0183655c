#include "port/game_main.h"

int main(int argc, char** argv) { return port::GameMain("tolvekb", argc, argv); }
