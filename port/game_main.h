#pragma once
// The game program's entry and main function, shared by every build; each
// game program's own source defines GameProfile and calls EntryPoint.
namespace port {

// Hands Main to SDL's application runner, which gives it UTF-8 arguments.
int EntryPoint(int argc, char** argv);

// Start-up, the run and its end; returns the exit code.
int Main(int argc, char** argv);

}  // namespace port
