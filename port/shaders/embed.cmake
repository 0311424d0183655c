# Writes a SPIR-V module as a C++ byte array: -DINPUT= -DOUTPUT= -DNAME=
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR count "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Made at build time from ${NAME}'s GLSL source.\n#pragma once\n#include <cstdint>\n"
  "inline constexpr uint8_t ${NAME}[${count}] = {${bytes}};\n")
