#pragma once
namespace port {

// Run without arguments, the program hands over to a launcher in its own
// folder: the set's own, else the generic one. True only when one started.
bool StartLauncher();

}  // namespace port
