# Translated 68000 programs: pellast runs at build time and writes its sources
# into the build tree (never into the source tree); they are compiled into a
# library like any other sources. A pellast failure fails the build.
include(ExternalProject)

set(TOLVEK_PELLAST_SHARDS 8 CACHE STRING "Number of routine source files a translation is split into")

# The pellast to run: one given, the one this build makes, or, in a cross
# build, one made for the build machine from the same sources (it must run here).
set(TOLVEK_HOST_PELLAST "" CACHE FILEPATH "A pellast for the build machine to run (empty: build one)")
if(TOLVEK_HOST_PELLAST)
  set(TOLVEK_PELLAST_COMMAND "${TOLVEK_HOST_PELLAST}")
  set(TOLVEK_PELLAST_DEPENDS "${TOLVEK_HOST_PELLAST}")
elseif(CMAKE_CROSSCOMPILING)
  set(host_dir "${CMAKE_BINARY_DIR}/host-pellast")
  ExternalProject_Add(host_pellast
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${host_dir}"
    CMAKE_ARGS -DTOLVEK_PELLAST_ONLY=ON -DCMAKE_BUILD_TYPE=Release -G Ninja
               -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
               -DCMAKE_TOOLCHAIN_FILE= -DTOLVEK_DEPS=${TOLVEK_DEPS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${host_dir}" --target pellast
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${host_dir}/tools/pellast/pellast"
    INSTALL_COMMAND "")
  set(TOLVEK_PELLAST_COMMAND "${host_dir}/tools/pellast/pellast")
  set(TOLVEK_PELLAST_DEPENDS host_pellast "${host_dir}/tools/pellast/pellast")
else()
  set(TOLVEK_PELLAST_COMMAND $<TARGET_FILE:pellast>)
  set(TOLVEK_PELLAST_DEPENDS pellast)
endif()

# tolvek_translate(<name> (IMAGE <file> | ROM <folder-or-zip> PROFILE <profile>)
#                  [ENTRIES <file>] [Z80_IMAGE <file>] [Z80_ENTRIES <file>]
#                  [TESTS_ONLY] [DEPENDS <files or targets>...])
# Library generated_<name>, which defines quillmar::kTranslation_<name>,
# from the sources pellast writes to ${CMAKE_BINARY_DIR}/generated/<name>/ (with
# the listing <name>_listing.txt and each stage's dump under dump/). A Z80
# program's routines are split into as many files as the 68000 program's.
# TESTS_ONLY: a translation that tests run for what it does and nothing times,
# compiled without the 68000 accessors forced inline, at -O1 in Linux's
# optimised builds (the benchmarks') and -O0 in the others: the random blocks'
# driver, one routine of two thousand calls, took 8.5 minutes and 6 GB for
# Windows at -O2 forced inline, 21 s and 0.5 GB at -O1; under the sanitizers
# 7.7 minutes at -O1, 46 s at -O0. For Windows, whose build only tests, -O0
# compiles these sources in a little over half the time of -O1.
function(tolvek_translate name)
  cmake_parse_arguments(T "TESTS_ONLY" "IMAGE;ROM;PROFILE;ENTRIES;Z80_IMAGE;Z80_ENTRIES" "DEPENDS" ${ARGN})
  set(dir "${CMAKE_BINARY_DIR}/generated/${name}")
  set(args --name ${name} --out "${dir}" --dump "${dir}/dump" --shards ${TOLVEK_PELLAST_SHARDS})
  set(inputs ${T_DEPENDS})
  if(T_IMAGE)
    list(APPEND args --image "${T_IMAGE}")
    list(APPEND inputs "${T_IMAGE}")
  elseif(T_ROM AND T_PROFILE)
    list(APPEND args --rom "${T_ROM}" --profile ${T_PROFILE})
    if(IS_DIRECTORY "${T_ROM}")
      file(GLOB rom_files CONFIGURE_DEPENDS "${T_ROM}/*")
      list(APPEND inputs ${rom_files})
    elseif(EXISTS "${T_ROM}")
      list(APPEND inputs "${T_ROM}")
    endif()
  elseif(NOT T_Z80_IMAGE)
    message(FATAL_ERROR "tolvek_translate(${name}): give IMAGE, or ROM and PROFILE, or Z80_IMAGE")
  endif()
  if(T_Z80_IMAGE)
    list(APPEND args --z80-image "${T_Z80_IMAGE}")
    list(APPEND inputs "${T_Z80_IMAGE}")
  endif()
  if(T_Z80_ENTRIES)
    list(APPEND args --z80-entries "${T_Z80_ENTRIES}")
    list(APPEND inputs "${T_Z80_ENTRIES}")
  endif()
  if(T_ENTRIES)
    list(APPEND args --entries "${T_ENTRIES}")
    list(APPEND inputs "${T_ENTRIES}")
  endif()

  set(sources "${dir}/${name}_tables.cpp" "${dir}/${name}_sound.cpp")
  set(kinds routines)
  if(T_Z80_IMAGE OR T_ROM)
    list(APPEND args --sound-shards ${TOLVEK_PELLAST_SHARDS})
    list(APPEND kinds sound)
  endif()
  math(EXPR last "${TOLVEK_PELLAST_SHARDS} - 1")
  foreach(kind IN LISTS kinds)
    foreach(i RANGE ${last})
      if(i LESS 10)
        set(i "0${i}")
      endif()
      list(APPEND sources "${dir}/${name}_${kind}_${i}.cpp")
    endforeach()
  endforeach()
  add_custom_command(
    OUTPUT ${sources} "${dir}/${name}_routines.h" "${dir}/${name}_listing.txt"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}/dump"
    COMMAND ${TOLVEK_PELLAST_COMMAND} ${args}
    DEPENDS ${TOLVEK_PELLAST_DEPENDS} ${inputs}
    COMMENT "Translating the programs of ${name}"
    VERBATIM)
  add_library(generated_${name} STATIC ${sources})
  # Flag bytes are stored one by one, each straight from its host flag: gcc's
  # vectoriser gathers them into one word at a shift and an or each.
  target_compile_options(generated_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
  # Under the sanitizers, AddressSanitizer checks every access of translated
  # code and UndefinedBehaviorSanitizer its arithmetic (shifts, overflow, array
  # indices); its pointer checks are left out here: the accessors reach memory
  # through byte pointers into buffers the context owns, never null, never
  # misaligned, never polymorphic, and they tripled the compile of the largest
  # sources (138 s to 18 s for one sound shard of tvtest).
  if(TOLVEK_SANITIZE)
    target_compile_options(generated_${name} PRIVATE -fno-sanitize=alignment,null,vptr,pointer-overflow)
  endif()
  if(T_TESTS_ONLY)
    target_compile_definitions(generated_${name} PRIVATE QUILLMAR_M68K_NO_FORCED_INLINE)
    target_compile_options(generated_${name} PRIVATE $<IF:$<OR:$<CONFIG:Debug>,$<PLATFORM_ID:Windows>>,-O0,-O1>)
  endif()
  target_include_directories(generated_${name} PUBLIC ${CMAKE_SOURCE_DIR} "${dir}")
  target_link_libraries(generated_${name} PUBLIC generated core_m68k core_run sound_z80)
endfunction()

# tolvek_translate_recorded(<name> IMAGE <file> FRAMES <n> [Z80_IMAGE <file>] [TESTS_ONLY] [DEPENDS ...]), for
# the test and benchmark programs: a program translated twice: first from its reset vector alone (<name>_seed);
# a Native run of that translation records the entries (where the program
# went on with no block to start it: computed jumps, interrupt handlers, code
# after an interpreted instruction), and the program is translated again with
# them (<name>; TESTS_ONLY as for tolvek_translate, always for the seed,
# which only records). Each frame of the run is 262 slices of 1,024 cycles with a
# VBLANK interrupt at its start; the run lasts FRAMES frames and goes on while
# frames still record new entries (until FRAMES frames in a row record none).
function(tolvek_translate_recorded name)
  cmake_parse_arguments(R "TESTS_ONLY" "IMAGE;FRAMES;Z80_IMAGE" "DEPENDS" ${ARGN})
  tolvek_translate(${name}_seed IMAGE ${R_IMAGE} TESTS_ONLY DEPENDS ${R_DEPENDS})
  add_executable(record_entries_${name} ${CMAKE_SOURCE_DIR}/tests/translate/record_entries.cpp)
  target_link_libraries(record_entries_${name} PRIVATE core_run generated_${name}_seed)
  target_compile_definitions(record_entries_${name} PRIVATE RECORD_TRANSLATION=kTranslation_${name}_seed)
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.txt)
  add_custom_command(OUTPUT ${entries}
    COMMAND record_entries_${name} ${R_IMAGE} ${entries} ${R_FRAMES}
    DEPENDS record_entries_${name} ${R_IMAGE}
    COMMENT "Recording the entries of ${name}"
    VERBATIM)
  add_custom_target(${name}_entries DEPENDS ${entries})
  set(sound)
  if(R_Z80_IMAGE)
    set(sound Z80_IMAGE ${R_Z80_IMAGE})
  endif()
  set(tests_only)
  if(R_TESTS_ONLY)
    set(tests_only TESTS_ONLY)
  endif()
  tolvek_translate(${name} IMAGE ${R_IMAGE} ENTRIES ${entries} ${sound} ${tests_only}
                   DEPENDS ${name}_entries ${R_DEPENDS})
endfunction()
