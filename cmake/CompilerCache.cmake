# A compiler cache kept beside the dependency cache, outside the build tree, so
# a second build of the same sources (another preset's twin, a fresh clone, a
# second work tree) compiles only what changed. Paths are taken relative to the
# source tree, so clones in different folders share the entries.
option(TOLVEK_CCACHE "Compile through ccache when it is installed" ON)
if(TOLVEK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TOLVEK_CCACHE_PROGRAM ccache)
  if(TOLVEK_CCACHE_PROGRAM)
    if(DEFINED ENV{CCACHE_DIR})
      set(_cache_dir "$ENV{CCACHE_DIR}")
    elseif(DEFINED ENV{TOLVEK_DEPS})
      set(_cache_dir "$ENV{TOLVEK_DEPS}/ccache")
    else()
      set(_cache_dir "/opt/tolvek-deps/ccache")
    endif()
    set(_launcher ${CMAKE_COMMAND} -E env CCACHE_DIR=${_cache_dir} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G ${TOLVEK_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()
