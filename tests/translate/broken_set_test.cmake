# Configures and builds tests/translate/broken_set with a set folder that
# lacks its files and expects the build to fail with the loader's message:
# cmake -DSOURCE=<project source> -DPELLAST=<pellast> -DWORK=<scratch dir> -P broken_set_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/set")
file(WRITE "${WORK}/set/readme.txt" "not a ROM set\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}/tests/translate/broken_set" -B "${WORK}/build" -G Ninja
          -DTOLVEK_SOURCE_DIR=${SOURCE} -DTOLVEK_HOST_PELLAST=${PELLAST} -DBROKEN_SET=${WORK}/set
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the broken-set project did not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build"
  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(built EQUAL 0)
  message(FATAL_ERROR "a set that does not load was built into a translation:\n${out}")
endif()
if(NOT out MATCHES "pellast: [^\n]*tolvek\\.p1")
  message(FATAL_ERROR "the build failed without the loader's message:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the build failed as it must:\n${out}")
