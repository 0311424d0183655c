# Writes a shader's SPIR-V module and its Metal Shading Language text as C++
# byte arrays: -DSPIRV= -DMSL= -DOUTPUT= -DNAME=
function(bytes_of path out_bytes out_count)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR count "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_bytes} "${bytes}" PARENT_SCOPE)
  set(${out_count} ${count} PARENT_SCOPE)
endfunction()
bytes_of("${SPIRV}" spirv spirv_count)
bytes_of("${MSL}" msl msl_count)
file(WRITE "${OUTPUT}" "// Made at build time from ${NAME}'s GLSL source.\n#pragma once\n#include <cstdint>\n"
  "inline constexpr uint8_t ${NAME}[${spirv_count}] = {${spirv}};\n"
  "inline constexpr uint8_t ${NAME}_msl[${msl_count}] = {${msl}};\n")
