# Third-party pieces: installed by scripts/bootstrap.sh, found here.
if(DEFINED ENV{TOLVEK_DEPS})
  set(_tolvek_deps_default "$ENV{TOLVEK_DEPS}")
else()
  set(_tolvek_deps_default /opt/tolvek-deps)
endif()
set(TOLVEK_DEPS "${_tolvek_deps_default}" CACHE PATH "Cache prefix of scripts/bootstrap.sh")

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

if(NOT TOLVEK_FUZZ)
  if(NOT WIN32)
    list(APPEND CMAKE_PREFIX_PATH "${TOLVEK_DEPS}/sdl3-3.2.10/linux-x64")
  endif()
  find_package(SDL3 3.2 REQUIRED CONFIG)
endif()

# Header-only pieces from Debian live next to the system headers; expose just
# their own folders so a cross build never sees the host's /usr/include.
set(TOLVEK_THIRDPARTY_INCLUDE "${CMAKE_BINARY_DIR}/thirdparty-include")
file(MAKE_DIRECTORY "${TOLVEK_THIRDPARTY_INCLUDE}")
if(NOT EXISTS "${TOLVEK_THIRDPARTY_INCLUDE}/nlohmann" AND EXISTS /usr/include/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann "${TOLVEK_THIRDPARTY_INCLUDE}/nlohmann" SYMBOLIC)
endif()
add_library(thirdparty_headers INTERFACE)
target_include_directories(thirdparty_headers SYSTEM INTERFACE
  "${TOLVEK_THIRDPARTY_INCLUDE}" /usr/include/stb "${TOLVEK_DEPS}/miniaudio-0.11.22/include")

if(TOLVEK_TESTS AND NOT TOLVEK_FUZZ)
  if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()
if(TOLVEK_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
