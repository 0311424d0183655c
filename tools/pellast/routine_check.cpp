#include "tools/pellast/routine_check.h"

namespace pellast {

namespace {

// Places where an operand or value is missing.
const char* const kEmpty[] = {"= ;", "(, ", ", )", ", ,", "( )", "+ ;", "+ )", "- ;", "- )", "[]"};

std::string Trimmed(const std::string& line) {
    const size_t b = line.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : line.substr(b);
}

}  // namespace

std::vector<std::string> RoutineFaults(const std::string& routine) {
    std::vector<std::string> faults;
    int braces = 0;
    size_t pos = 0;
    while (pos < routine.size()) {
        size_t end = routine.find('\n', pos);
        if (end == std::string::npos) end = routine.size();
        std::string line = routine.substr(pos, end - pos);
        pos = end + 1;
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        for (const char* empty : kEmpty) {
            if (line.find(empty) != std::string::npos) {
                faults.push_back("an empty operand in \"" + Trimmed(line) + "\"");
                break;
            }
        }
        int lineParens = 0;
        for (char ch : line) {
            if (ch == '{') ++braces;
            if (ch == '}') --braces;
            if (ch == '(') ++lineParens;
            if (ch == ')') --lineParens;
            if (braces < 0 || lineParens < 0) break;
        }
        if (lineParens != 0) faults.push_back("unpaired parentheses in \"" + Trimmed(line) + "\"");
        if (braces < 0) {
            faults.push_back("a brace closed that was never opened");
            braces = 0;
        }
    }
    if (braces != 0) faults.push_back("braces left open at the routine's end");
    return faults;
}

}  // namespace pellast
