#pragma once
// --present-test at the end of a headless run: the last picture drawn by the
// GPU path offscreen and written as a PNG.
namespace port {

class Port;

// 0, or 1 with "--present-test: ..." on standard error.
int RunPresentTest(const Port& port);

}  // namespace port
