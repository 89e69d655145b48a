# A re-run of `pelmora BOTH` with nothing to do against the floor of any run
# that reads every entry (read_floor: each phone file and store row read
# once, nothing more), in one run on one state folder: a full phone of
# 10,000 contacts and 2,000 appointments synced into an empty store
# (bench/whole_process.sh), then the re-run's CPU time against the floor
# process's. The re-run reads and compares every entry again; it may cost at
# most 15 times the floor (about 5 to 8 times today; the margin
# is for a machine of two busy cores). The fastest of the rounds of each
# counts; a round over the bound is measured again (bench_rounds).
# Usage: cmake -DSCRIPT=<whole_process.sh> -DBUILD=<build folder> -DFLOOR=<read_floor>
#              -DWORK=<scratch folder> -P check_rerun_floor.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)

# Runs the command after `key` and `out` and sets `out` in the caller to the
# figure of its "RESULT <key> <n>" line; fails on a failed run or a missing
# figure.
function(result_of key out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${text}")
  endif()
  string(REGEX MATCH "RESULT ${key} ([0-9]+)" found "${text}")
  if(NOT found)
    message(FATAL_ERROR "no ${key} in:\n${text}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(rerun_floor_round)
  file(REMOVE_RECURSE ${WORK})
  result_of(rerun_cpu_ms rerun ${CMAKE_COMMAND} -E env PLM_WHOLE_ON_PHONE=1 PLM_WHOLE_APPOINTMENTS=2000
            PLM_WHOLE_WORK=${WORK} bash ${SCRIPT} ${BUILD} 10000 2)
  set(floor "")
  foreach(i RANGE 1 3)
    result_of(floor_process_cpu_ms once ${FLOOR} ${WORK}/round 1)
    if(floor STREQUAL "" OR once LESS floor)
      set(floor ${once})
    endif()
  endforeach()
  message(STATUS "re-run with nothing to do: ${rerun} ms of CPU; the floor: ${floor} ms")
  check_at_most(${floor} ${rerun} 15 1
    "the re-run (${rerun} ms) cost more than 15 times the floor (${floor} ms)")
endfunction()
bench_rounds(rerun_floor_round)
file(REMOVE_RECURSE ${WORK})
