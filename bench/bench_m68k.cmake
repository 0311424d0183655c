# The instruction mix is the same program the interpreter's tests run.
tolvek_m68k_program(bench_m68k_mix SOURCES ${CMAKE_SOURCE_DIR}/tests/m68k/programs/instruction_mix.s)
add_dependencies(${name} bench_m68k_mix_bin)
target_compile_definitions(${name} PRIVATE TOLVEK_M68K_MIX_BIN="${CMAKE_CURRENT_BINARY_DIR}/bench_m68k_mix.bin")
