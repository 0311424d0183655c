# The busy load of the synthetic set (its C jobs without pause), translated
# with the entries a run of it records. The program comes with the tests.
if(NOT TARGET testset_busy_bin)
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
tolvek_translate_recorded(busy IMAGE ${CMAKE_BINARY_DIR}/tests/testset/testset_busy.bin FRAMES 10
  DEPENDS testset_busy_bin)
target_link_libraries(${name} PRIVATE generated_busy core_run)
tolvek_build_tree_paths(${name} PRIVATE TOLVEK_BUSY_BIN "${CMAKE_BINARY_DIR}/tests/testset/testset_busy.bin")
