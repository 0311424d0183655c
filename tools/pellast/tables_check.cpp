#include "tools/pellast/tables_check.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace pellast {

namespace {

std::string Fault(const char* what, uint32_t start) {
    char line[160];
    std::snprintf(line, sizeof line, "block %06X: %s", start, what);
    return line;
}

}  // namespace

std::vector<std::string> CheckTables(const std::vector<TableRow>& rows, const std::set<uint32_t>& routines,
                                     const TableRules& rules) {
    std::vector<std::string> faults;
    std::set<uint32_t> starts;
    std::map<uint32_t, bool> entryHasBlock;
    for (uint32_t r : routines) entryHasBlock[r] = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        if (i > 0 && rows[i - 1].start >= row.start)
            faults.push_back(Fault("rows not sorted or not unique", row.start));
        if (rules.even && ((row.start | row.end) & 1) != 0) faults.push_back(Fault("odd address", row.start));
        if (row.start >= rules.addressLimit || row.end > rules.addressLimit)
            faults.push_back(Fault("outside the address space", row.start));
        if (row.end <= row.start) faults.push_back(Fault("end not above start", row.start));
        if (routines.count(row.routine) == 0) faults.push_back(Fault("names no routine that is written", row.start));
        if (row.start == row.routine) entryHasBlock[row.routine] = true;
        if (row.boundaries.empty() || row.boundaries.front() != row.start)
            faults.push_back(Fault("does not begin at its start", row.start));
        starts.insert(row.start);
    }
    for (const auto& [entry, has] : entryHasBlock) {
        if (!has) faults.push_back(Fault("routine with no block at its entry", entry));
    }
    for (const TableRow& row : rows) {
        for (size_t k = 1; k < row.boundaries.size(); ++k) {
            if (starts.count(row.boundaries[k]) != 0) {
                char what[96];
                std::snprintf(what, sizeof what, "runs through the start of block %06X", row.boundaries[k]);
                faults.push_back(Fault(what, row.start));
            }
        }
    }
    return faults;
}

}  // namespace pellast
