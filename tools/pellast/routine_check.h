#pragma once
// The last look at every routine before it is written: brackets that pair and
// no expression left empty by a family that could not print an operand. A
// routine that fails it is never written; the faults name the line.
#include <string>
#include <vector>

namespace pellast {

std::vector<std::string> RoutineFaults(const std::string& routine);

}  // namespace pellast
