# pellast's command line: a refused --shards names its range, an empty image
# is warned of and gives a translation with no routine.
# cmake -DPELLAST=<pellast> -DWORK=<scratch dir> -P pellast_command_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/out")
file(WRITE "${WORK}/empty.bin" "")

function(expect what code pattern)
  execute_process(COMMAND ${PELLAST} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "${what}: exit ${rc}, expected ${code}:\n${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the message does not say \"${pattern}\":\n${err}")
  endif()
endfunction()

foreach(shards 0 101 x 3x)
  expect("--shards ${shards}" 2 "--shards must be a whole number from 1 to 100, not \"${shards}\""
         --image "${WORK}/empty.bin" --name t --out "${WORK}/out" --shards ${shards})
endforeach()
expect("an empty image" 0 "warning: the image [^\n]*empty.bin is empty"
       --image "${WORK}/empty.bin" --name t --out "${WORK}/out" --shards 1)
if(NOT EXISTS "${WORK}/out/t_tables.cpp")
  message(FATAL_ERROR "an empty image wrote no translation")
endif()
file(REMOVE_RECURSE "${WORK}")
