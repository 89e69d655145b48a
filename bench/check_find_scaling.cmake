# Runs the record-set benchmark for Find by EntryID and checks that a Find at
# 100,000 rows costs no more than ten times one at 1,000 rows.
# Usage: cmake -DBENCH=<recordset_bench> -P check_find_scaling.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_filter=BM_FindByEntryID
          --benchmark_min_time=0.05 --benchmark_format=json
  OUTPUT_VARIABLE json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark failed (${rc})")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/bench_time.cmake)
bench_time("${json}" "^BM_FindByEntryID/1000$" cpu_time small)
bench_time("${json}" "^BM_FindByEntryID/100000$" cpu_time large)
if(small STREQUAL "" OR large STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
message(STATUS "Find by EntryID: ${small} ns at 1,000 rows, ${large} ns at 100,000 rows")
# Compare in integer nanoseconds.
string(REGEX REPLACE "\\..*" "" small_ns "${small}")
string(REGEX REPLACE "\\..*" "" large_ns "${large}")
math(EXPR limit "(${small_ns} + 1) * 10")
if(large_ns GREATER limit)
  message(FATAL_ERROR "Find at 100,000 rows (${large} ns) exceeds ten times 1,000 rows (${small} ns)")
endif()
