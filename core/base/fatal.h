#pragma once
// A broken contract between translated code and the runtime ends the program:
// one line on standard error, exit code 1 (never abort(), whose code on Windows
// would read as a sound-check difference).
namespace quillmar {

[[noreturn]] void FatalError(const char* line);

// RunMode::Check asked of a build without the check: both run loops end with this.
[[noreturn]] void FailNoCheckBuild();

}  // namespace quillmar
