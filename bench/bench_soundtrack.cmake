# The soundtrack's songs, made by Debian's encoders at build time.
set(bench_fixtures "${CMAKE_CURRENT_BINARY_DIR}/soundtrack_fixtures")
add_custom_command(OUTPUT "${bench_fixtures}/fixtures.stamp"
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/soundtrack/make_fixtures.sh" "${bench_fixtures}" bench
  DEPENDS "${CMAKE_SOURCE_DIR}/tests/soundtrack/make_fixtures.sh" VERBATIM)
add_custom_target(bench_soundtrack_fixtures DEPENDS "${bench_fixtures}/fixtures.stamp")
add_dependencies(${name} bench_soundtrack_fixtures)
tolvek_build_tree_paths(${name} PRIVATE SOUNDTRACK_FIXTURES "${bench_fixtures}")
target_link_libraries(${name} PRIVATE soundtrack)
# Song names come from the feature registry, whose options need a profile.
if(TARGET tests_testset)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/frontend/test_profile.cpp)
  target_link_libraries(${name} PRIVATE tests_testset)
endif()
