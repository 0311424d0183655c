# The instruction mix is the same program the interpreter's tests run.
tolvek_m68k_program(bench_m68k_mix SOURCES ${CMAKE_SOURCE_DIR}/tests/m68k/programs/instruction_mix.s)
add_dependencies(${name} bench_m68k_mix_bin)
tolvek_build_tree_paths(${name} PRIVATE TOLVEK_M68K_MIX_BIN "${CMAKE_CURRENT_BINARY_DIR}/bench_m68k_mix.bin")
# The synthetic set's busy load (tests/testset), whose result is checked
# against the same C built for this machine.
if(TARGET testset_busy_bin)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/testset/workload.c)
  add_dependencies(${name} testset_busy_bin)
  tolvek_build_tree_paths(${name} PRIVATE
    TOLVEK_BUSY_BIN "${CMAKE_BINARY_DIR}/tests/testset/testset_busy.bin")
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
