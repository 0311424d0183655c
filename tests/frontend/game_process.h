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

// env: variables set (or, with a null value, removed) over this process's own.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, const char*>>& env, const std::string& errFile);

}  // namespace port::test
