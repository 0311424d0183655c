#pragma once
// Runs a game program as its own process, as a user would: arguments in
// UTF-8, an environment of our choosing, standard output and standard error
// kept apart, the exit code.
#include <string>
#include <utility>
#include <vector>

namespace port::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string FirstErrorLine() const { return err.substr(0, err.find('\n')); }
};

// How long a run may take on a loaded machine under wine before it is ended.
constexpr int kProcessSecondsLimit = 300;

// env: variables set (or, with a null value, removed) over this process's own.
// A process that has not ended within the limit is killed; its exit code is
// then -1 and err ends with a line saying what was waited for.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, const char*>>& env);

}  // namespace port::test
