# Programs for the board's processors, assembled at build time with Debian's
# cross tools, so tests run real machine code without any ROM set.
find_program(M68K_AS m68k-linux-gnu-as)
find_program(M68K_GCC m68k-linux-gnu-gcc)
find_program(M68K_LD m68k-linux-gnu-ld)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy)
find_program(Z80_ASM z80asm)

# tolvek_m68k_program(<name> SOURCES a.s [b.c ...] [LINK_SCRIPT file] [BASE addr])
# Produces ${CMAKE_CURRENT_BINARY_DIR}/<name>.bin and a target <name>_bin.
function(tolvek_m68k_program name)
  cmake_parse_arguments(P "" "LINK_SCRIPT;BASE" "SOURCES" ${ARGN})
  if(NOT P_BASE)
    set(P_BASE 0)
  endif()
  set(objs)
  foreach(src IN LISTS P_SOURCES)
    get_filename_component(abs "${src}" ABSOLUTE)
    get_filename_component(stem "${src}" NAME_WE)
    set(obj "${CMAKE_CURRENT_BINARY_DIR}/${name}_${stem}.o")
    if(abs MATCHES "\\.c$")
      # No jump tables: gcc reads them as data from the code, where the board's
      # enciphered program is unreadable as data.
      add_custom_command(OUTPUT "${obj}"
        COMMAND ${M68K_GCC} -m68000 -O2 -fno-jump-tables -ffreestanding -fno-builtin -nostdlib -nostartfiles -fno-pic -MMD -MF "${obj}.d" -c "${abs}" -o "${obj}"
        DEPENDS "${abs}" DEPFILE "${obj}.d" VERBATIM)
    else()
      add_custom_command(OUTPUT "${obj}"
        COMMAND ${M68K_AS} -m68000 -I "${CMAKE_CURRENT_SOURCE_DIR}" "${abs}" -o "${obj}"
        DEPENDS "${abs}" VERBATIM)
    endif()
    list(APPEND objs "${obj}")
  endforeach()
  set(elf "${CMAKE_CURRENT_BINARY_DIR}/${name}.elf")
  set(bin "${CMAKE_CURRENT_BINARY_DIR}/${name}.bin")
  if(P_LINK_SCRIPT)
    get_filename_component(ls "${P_LINK_SCRIPT}" ABSOLUTE)
    set(link_args -T "${ls}")
  else()
    set(ls)
    set(link_args -Ttext=${P_BASE} -e ${P_BASE})
  endif()
  add_custom_command(OUTPUT "${bin}"
    COMMAND ${M68K_LD} -z noexecstack ${link_args} -o "${elf}" ${objs}
    COMMAND ${M68K_OBJCOPY} -O binary "${elf}" "${bin}"
    DEPENDS ${objs} ${ls} VERBATIM)
  add_custom_target(${name}_bin DEPENDS "${bin}")
endfunction()

# tolvek_z80_program(<name> SOURCE a.z80): ${CMAKE_CURRENT_BINARY_DIR}/<name>.bin, target <name>_bin.
function(tolvek_z80_program name)
  cmake_parse_arguments(P "" "SOURCE" "" ${ARGN})
  get_filename_component(abs "${P_SOURCE}" ABSOLUTE)
  set(bin "${CMAKE_CURRENT_BINARY_DIR}/${name}.bin")
  add_custom_command(OUTPUT "${bin}"
    COMMAND ${Z80_ASM} -I "${CMAKE_CURRENT_SOURCE_DIR}" -o "${bin}" "${abs}"
    DEPENDS "${abs}" VERBATIM)
  add_custom_target(${name}_bin DEPENDS "${bin}")
endfunction()

# tolvek_test_closing_line(<target> <regex>): under an emulator (wine), a run of
# the test program counts only once its output holds the line it ends with
# (see wine_test_run.sh). Set before the program's tests are added.
function(tolvek_test_closing_line target closing)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
      "bash;${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine_test_run.sh;${closing};${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
endfunction()

# tolvek_add_gtest(<name> SOURCES ... LIBS ... LABELS ...): a GoogleTest executable
# whose cases CTest discovers at test time (no wine run while building).
function(tolvek_add_gtest name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    target_link_options(${name} PRIVATE -mconsole)
  endif()
  tolvek_test_closing_line(${name} "^\\[==========\\] [1-9][0-9]* tests? from [0-9]+ test suites? ran\\.")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${P_LABELS}" ${P_PROPERTIES})
endfunction()


# tolvek_build_tree_paths(<target> <PRIVATE|PUBLIC> <NAME> <path> [<NAME> <path>...]): each
# NAME in the target's code stands for its path (absolute, in the build or the
# source tree; $<TARGET_FILE:...> too), found at run time from the running
# program (tests/support/build_tree_path.h): the compile line holds only the
# path relative to the build tree, so every clone's objects are the same and
# the compiler cache answers a fresh clone for every file.
function(tolvek_build_tree_paths target scope)
  if(NOT TARGET tests_build_tree_path)
    add_library(tests_build_tree_path STATIC ${CMAKE_SOURCE_DIR}/tests/support/build_tree_path.cpp)
    target_include_directories(tests_build_tree_path PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(tests_build_tree_path INTERFACE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/build_tree_path.h>")
  endif()
  target_link_libraries(${target} ${scope} tests_build_tree_path)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "tolvek_build_tree_paths(${target}): give NAME path pairs, not '${pairs}'")
  endif()
  while(pairs)
    list(POP_FRONT pairs name path)
    target_compile_definitions(${target} ${scope}
      "${name}=quillmar::BuildTreePath(\"$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>\")")
  endwhile()
endfunction()
