# The state-file loader of the front end, built here without the rest of it.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/port/run/state_file.cpp)
target_link_libraries(${name} PRIVATE core_machine)
