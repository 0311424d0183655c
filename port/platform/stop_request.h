#pragma once
// Ctrl+C and SIGTERM during a headless run: instead of dying with its files
// half written, the run ends at the end of the frame and finishes every output
// as a normal end does. A second request ends the process at once.
namespace port {

// Takes over SIGINT and SIGTERM (on Windows the console's Ctrl+C and
// Ctrl+Break) for the rest of the process.
void CatchStopRequests();

// 0 while no stop was asked for; else the exit code the run ends with: 130
// for Ctrl+C, 143 for SIGTERM.
int StopRequestCode();

}  // namespace port
