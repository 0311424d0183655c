/*
 * Picks the code that prints an instruction by asking a fixed table of families one after another.
 * The pointer handed back refers to a family object with static lifetime, so a caller never frees
 * it.
 */
#include "tools/pellast/emit/registry.h"

namespace pellast {

// Const objects at namespace scope are private to their file by default; without extern these
// would be definitions, not references to the families' own.
extern const Family kBranchFamily;
extern const Family kCallFamily;
extern const Family kJumpFamily;
extern const Family kSccFamily;
extern const Family kNopFamily;
extern const Family kMoveFamily;
extern const Family kAddressFamily;
extern const Family kArithFamily;
extern const Family kLogicFamily;
extern const Family kShiftFamily;
extern const Family kBitsFamily;
extern const Family kMulDivFamily;
extern const Family kBcdFamily;
extern const Family kMovemFamily;
extern const Family kStatusFamily;

namespace {
// Asked in order; the first that translates an instruction prints it.
const Family* const kFamilies[] = {
    &kBranchFamily, &kCallFamily,    &kJumpFamily,  &kSccFamily,   &kNopFamily,
    &kMoveFamily,   &kAddressFamily, &kArithFamily, &kLogicFamily, &kShiftFamily,
    &kBitsFamily,   &kMulDivFamily,  &kBcdFamily,   &kMovemFamily, &kStatusFamily,
};
}  // namespace

const Family* FamilyFor(const Instruction& insn) {
    for (const Family* family : kFamilies) {
        if (family->translates(insn)) return family;
    }
    // Null is an ordinary answer, so test it before using emit.
    return nullptr;
}

bool Translates(const Instruction& insn) { return FamilyFor(insn) != nullptr; }

}  // namespace pellast
