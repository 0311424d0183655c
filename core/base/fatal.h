#pragma once
// A broken contract between translated code and the runtime ends the program:
// one line on standard error, exit code 1 (never abort(), whose code on Windows
// would read as a sound-check difference).
namespace quillmar {

[[noreturn]] void FatalError(const char* line);

}  // namespace quillmar
