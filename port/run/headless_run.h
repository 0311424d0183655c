#pragma once
// The headless loop and the end-of-run reports of Main.
#include <cstdint>

namespace port {

class Port;

// Ticks until quit, the frame limit or a stop request (Ctrl+C, SIGTERM: at
// the end of the frame), without waiting; returns the exit code: 1 when the
// run failed, 130 or 143 when it was stopped, else 0. The outputs are finished
// afterwards by Port::Finish.
int RunHeadless(Port& port);

// The --stats lines; seconds is the wall-clock time of the loop.
void PrintStats(const Port& port, double seconds);

// --dump-program: the deciphered program, FILE.z80 and FILE.data; exit code.
int DumpProgram(const Port& port);

}  // namespace port
