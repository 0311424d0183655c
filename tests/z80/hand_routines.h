#pragma once
// A small sound program with two routines written by hand in the translator's
// generated form, and its table rows, for run-loop tests.
#include <cstdint>
#include <vector>

#include "generated/translation_tables.h"
#include "sound/z80/z80_context.h"

namespace quillmar::testing {

// 0100: LD B,4 / LD HL,8000 / loop: LD A,(HL) / ADD A,B / LD (HL),A / INC HL /
// DJNZ loop / CALL 0200 / LD A,(9000) / INC A / LD (9000),A / CP 3 /
// JP NZ,0100 / LD HL,0300 / JP (HL)
// 0200: INC C / RET
// 0300 (no routine): DI / HALT
std::vector<uint8_t> HandProgramAt0100();
std::vector<uint8_t> HandProgramAt0200();
std::vector<uint8_t> HandProgramAt0300();

void SoundRoutine0100(Z80Context& z);
void SoundRoutine0200(Z80Context& z);

// The generated tables of those two routines.
const TranslationTables& HandTables();

}  // namespace quillmar::testing
