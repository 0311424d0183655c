#pragma once

namespace quillmar {

// A file of the build (or source) tree, given relative to the build tree's
// root, as an absolute path: the root is the nearest folder above the running
// program that holds CMakeCache.txt. Tests and benchmarks name their fixtures
// this way so that their objects hold no folder of one clone and the compiler
// cache answers every clone. The path is drive-less with forward slashes (on
// Windows the current drive's, as the tests under wine expect) and lives as
// long as the program. Ends the program with a message when no root is found.
const char* BuildTreePath(const char* relative);

}  // namespace quillmar
