#pragma once
// The tables built from a translation (the 68000's and the Z80's), one per
// translation: built on first use, thread-safely, and never freed. Every run
// loop call asks for the active translation's, so the last answer is kept
// while the same translation stays active.
#include <atomic>
#include <mutex>
#include <vector>

#include "generated/translation_tables.h"

namespace quillmar {

template <typename Table>
struct BuiltTable {
    const TranslationTables* tables;
    Table table;
};

// The last answer of one call site (one Build).
template <typename Table, typename Build>
inline std::atomic<const BuiltTable<Table>*> lastBuilt{nullptr};

// Finds or builds the table: out of line, once per change of translation.
template <typename Table, typename Build>
[[gnu::noinline]] const Table& FindOrBuild(const TranslationTables& tables, Build build) {
    static std::mutex lock;
    // Never destroyed: a board may still run while the program exits.
    static std::vector<BuiltTable<Table>*>& built = *new std::vector<BuiltTable<Table>*>;
    std::lock_guard<std::mutex> hold(lock);
    BuiltTable<Table>* found = nullptr;
    for (BuiltTable<Table>* b : built)
        if (b->tables == &tables) found = b;
    if (!found) {
        // Large (the Z80's is 576 KB): on the heap, zeroed.
        found = new BuiltTable<Table>{&tables, {}};
        build(found->table, tables);
        built.push_back(found);
    }
    lastBuilt<Table, Build>.store(found, std::memory_order_release);
    return found->table;
}

// Every run asks, so the answer kept for the same translation is one load inline.
template <typename Table, typename Build>
inline const Table& BuiltFor(const TranslationTables& tables, Build build) {
    const BuiltTable<Table>* known = lastBuilt<Table, Build>.load(std::memory_order_acquire);
    if (known && known->tables == &tables) [[likely]]
        return known->table;
    return FindOrBuild<Table>(tables, build);
}

}  // namespace quillmar
