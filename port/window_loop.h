#pragma once
// The interactive run: SDL, the window, the presenter and the sound, one
// iteration per screen tick at the board's 59.637 frames a second.
namespace port {

class Port;

// 0 when the loop ended normally, 1 when SDL, the window or the presenter
// could not start.
int RunWindowed(Port& port);

}  // namespace port
