# The decoders' tag handling and the FLAC metadata path, with the libraries
# they sit on; the fuzz build leaves the rest of the soundtrack out.
if(NOT TARGET soundtrack_decoders)
  add_subdirectory(${CMAKE_SOURCE_DIR}/soundtrack/decoders ${CMAKE_BINARY_DIR}/soundtrack/decoders)
endif()
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/soundtrack/decoder.cpp)
target_link_libraries(${name} PRIVATE soundtrack_decoders)
