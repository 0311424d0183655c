# The menu's drawing; the registry's options need a game profile to link.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/port_run/port_profile.cpp)
target_link_libraries(${name} PRIVATE port_menu tests_testset)
