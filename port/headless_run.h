#pragma once
// The headless loop and the end-of-run reports of Main.
#include <cstdint>

namespace port {

class Port;

// Ticks until quit or the frame limit, without waiting; returns the exit code.
int RunHeadless(Port& port);

// The --stats lines; seconds is the wall-clock time of the loop.
void PrintStats(const Port& port, double seconds);

// --dump-program: the deciphered program, FILE.z80 and FILE.data; exit code.
int DumpProgram(const Port& port);

}  // namespace port
