# The whole `pelmora BOTH` process (bench/whole_process.sh) at 10,000 and
# 40,000 contacts, in one run: the first run and the re-run may each grow at
# most 4.8 times, as 12 times from 10,000 to 100,000 contacts allows in
# proportion. A full phone of 10,000 contacts and 200 appointments synced
# into an empty store: the re-run, which reads and compares every entry
# again but writes nothing, may cost no more than the first run. The processes' CPU times are compared: the waits for the disk
# that the wall-clock times hold depend on what else the machine writes.
# Memory: a re-run with nothing to do needs no more than its first run, the
# store of 10,000 contacts onto a phone with room for them all as the full
# phone into an empty store (within 3 %, a large page of the heap). A
# round over a bound is measured again (bench_rounds).
# Usage: cmake -DSCRIPT=<whole_process.sh> -DBUILD=<build folder> -P check_whole_process.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)

# Sets <prefix>_<figure> in the caller for every RESULT line of a run at
# `contacts`.
# Further arguments are NAME=VALUE settings of the script's environment.
function(whole_process_run contacts prefix)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ARGN} bash ${SCRIPT} ${BUILD} ${contacts} 2
    OUTPUT_VARIABLE out
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "whole_process.sh at ${contacts} contacts failed (${rc}):\n${out}")
  endif()
  message(STATUS "${contacts} contacts:\n${out}")
  string(REGEX MATCHALL "RESULT [a-z_]+ [0-9]+" results "${out}")
  foreach(line IN LISTS results)
    string(REGEX REPLACE "RESULT ([a-z_]+) ([0-9]+)" "\\1;\\2" pair "${line}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    set(${prefix}_${key} ${value} PARENT_SCOPE)
  endforeach()
endfunction()

function(whole_process_round)
  whole_process_run(10000 small)
  whole_process_run(40000 large)
  foreach(figure first_cpu_ms rerun_cpu_ms)
    if(NOT DEFINED small_${figure} OR NOT DEFINED large_${figure})
      message(FATAL_ERROR "${figure}: results missing")
    endif()
    message(STATUS "${figure}: ${small_${figure}} at 10000 contacts, ${large_${figure}} at 40000")
    check_at_most(${small_${figure}} ${large_${figure}} 48 10
      "${figure}: 40000 contacts (${large_${figure}} ms) cost more than 4.8 times 10000 (${small_${figure}} ms)")
  endforeach()
  whole_process_run(10000 phone PLM_WHOLE_ON_PHONE=1 PLM_WHOLE_APPOINTMENTS=200)
  if(NOT DEFINED phone_first_cpu_ms OR NOT DEFINED phone_rerun_cpu_ms)
    message(FATAL_ERROR "full phone: results missing")
  endif()
  message(STATUS "full phone into an empty store: first run ${phone_first_cpu_ms} ms, re-run ${phone_rerun_cpu_ms} ms")
  check_at_most(${phone_first_cpu_ms} ${phone_rerun_cpu_ms} 1 1
    "a re-run with nothing to do (${phone_rerun_cpu_ms} ms) cost more than the first run (${phone_first_cpu_ms} ms)")
  whole_process_run(10000 store PLM_WHOLE_PHONE_CONTACTS=10000)
  foreach(prefix store phone)
    if(NOT DEFINED ${prefix}_first_peak_kb OR NOT DEFINED ${prefix}_rerun_peak_kb)
      message(FATAL_ERROR "${prefix}: peak memory missing")
    endif()
    message(STATUS "${prefix}: peak memory ${${prefix}_first_peak_kb} KB in the first run, "
                   "${${prefix}_rerun_peak_kb} KB in the re-run")
    check_at_most(${${prefix}_first_peak_kb} ${${prefix}_rerun_peak_kb} 103 100
      "${prefix}: a re-run with nothing to do (${${prefix}_rerun_peak_kb} KB) needed more memory than the "
      "first run (${${prefix}_first_peak_kb} KB)")
  endforeach()
endfunction()
bench_rounds(whole_process_round)
