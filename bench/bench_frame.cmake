# The busy board program of the frame tests, assembled for the benchmark.
tolvek_m68k_program(bench_frame_busy SOURCES ${CMAKE_SOURCE_DIR}/tests/frame/machine_busy.s)
add_dependencies(${name} bench_frame_busy_bin)
tolvek_build_tree_paths(${name} PRIVATE FRAME_PROGRAM "${CMAKE_CURRENT_BINARY_DIR}/bench_frame_busy.bin")

# The whole game program on the synthetic set (headless), when the tests' set is built.
if(TARGET tests_testset)
  target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/frame_game_program.cpp)
  target_link_libraries(${name} PRIVATE port tests_testset)
endif()

# Run-ahead's save, look-ahead frames and load, from the front end.
target_link_libraries(${name} PRIVATE port_run_files)
