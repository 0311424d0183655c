tolvek_z80_program(bench_z80_mix SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/bench_z80.z80)
tolvek_z80_program(bench_z80_sound SOURCE ${CMAKE_SOURCE_DIR}/tests/testset/sound.z80)
# Both programs translated too: the mix and the synthetic set's sound program.
tolvek_translate(bench_z80_mix Z80_IMAGE ${CMAKE_CURRENT_BINARY_DIR}/bench_z80_mix.bin DEPENDS bench_z80_mix_bin)
tolvek_translate(bench_z80_sound Z80_IMAGE ${CMAKE_CURRENT_BINARY_DIR}/bench_z80_sound.bin DEPENDS bench_z80_sound_bin)
add_dependencies(${name} bench_z80_mix_bin bench_z80_sound_bin)
target_link_libraries(${name} PRIVATE sound_z80 generated_bench_z80_mix generated_bench_z80_sound)
tolvek_build_tree_paths(${name} PRIVATE
  Z80_MIX_PROGRAM "${CMAKE_CURRENT_BINARY_DIR}/bench_z80_mix.bin"
  Z80_SOUND_PROGRAM "${CMAKE_CURRENT_BINARY_DIR}/bench_z80_sound.bin")
