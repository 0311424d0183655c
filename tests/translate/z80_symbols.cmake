# Writes a header of the labels of an assembled Z80 program (z80asm's label
# file), so tests name addresses instead of repeating them:
#   cmake -DLABELS=.. -DOUT=.. -DNS=.. [-DENTRIES=<file> -DPATTERN=<regex>] -P z80_symbols.cmake
# With ENTRIES, also an entries file (one hex address a line) of the labels
# matching PATTERN.
file(STRINGS ${LABELS} lines)
list(SORT lines)
set(body "")
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*):[ \t]+equ[ \t]+\\$([0-9a-fA-F]+)$")
    set(label "${CMAKE_MATCH_1}")
    set(address "${CMAKE_MATCH_2}")
    string(APPEND body "inline constexpr uint16_t ${label} = 0x${address};\n")
    if(ENTRIES AND label MATCHES "${PATTERN}")
      string(APPEND entries "${address}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT}.tmp "#pragma once\n#include <cstdint>\nnamespace ${NS} {\n${body}}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
if(ENTRIES)
  file(WRITE ${ENTRIES}.tmp "${entries}")
  file(COPY_FILE ${ENTRIES}.tmp ${ENTRIES} ONLY_IF_DIFFERENT)
endif()
