# Writes an entries file (one hex address a line, as --record-entries writes
# them) from the labels of an assembled program whose names match PATTERN:
# cmake -DNM=.. -DELF=.. -DOUT=.. -DPATTERN=.. -P entries_from_symbols.cmake
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9a-fA-F]+) [tT] ([A-Za-z_][A-Za-z0-9_]*)$")
    set(address "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2 MATCHES "${PATTERN}")
      string(APPEND body "${address}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
