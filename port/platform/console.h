#pragma once
// A program of the window subsystem started from a console has no standard
// streams: it attaches to its parent's console so that its lines are seen.
namespace port {

void AttachParentConsole();

}  // namespace port
