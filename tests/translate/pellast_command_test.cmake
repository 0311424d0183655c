# pellast's command line: a refused --shards or --sound-shards names its range,
# an empty image is warned of and gives a translation with no routine, in every
# file asked for.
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

foreach(option --shards --sound-shards)
  foreach(shards 0 101 x 3x)
    expect("${option} ${shards}" 2 "${option} must be a whole number from 1 to 100, not \"${shards}\""
           --image "${WORK}/empty.bin" --name t --out "${WORK}/out" ${option} ${shards})
  endforeach()
endforeach()
expect("an empty image" 0 "warning: the image [^\n]*empty.bin is empty"
       --image "${WORK}/empty.bin" --name t --out "${WORK}/out" --shards 1 --sound-shards 2)
foreach(file t_tables.cpp t_routines_00.cpp t_sound.cpp t_sound_00.cpp t_sound_01.cpp)
  if(NOT EXISTS "${WORK}/out/${file}")
    message(FATAL_ERROR "an empty image's translation has no ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
