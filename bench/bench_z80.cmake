tolvek_z80_program(bench_z80_mix SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/bench_z80.z80)
add_dependencies(${name} bench_z80_mix_bin)
target_link_libraries(${name} PRIVATE quillmar_z80)
target_compile_definitions(${name} PRIVATE Z80_MIX_PROGRAM="${CMAKE_CURRENT_BINARY_DIR}/bench_z80_mix.bin")
