# Runs the PIM store benchmark and checks its targets: a store of 10,000
# contacts and 2,000 appointments imports in under 2 s, and a Find over a
# one-year window with recurrences answers in under 20 ms (wall-clock).
# Usage: cmake -DBENCH=<outlook_bench> -P check_outlook_targets.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_filter=BM_ImportStore|BM_FindYearWindow
          --benchmark_min_time=0.2 --benchmark_format=json
  OUTPUT_VARIABLE json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark failed (${rc})")
endif()
string(JSON count LENGTH "${json}" benchmarks)
set(import "")
set(find "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} name)
  string(JSON time GET "${json}" benchmarks ${i} real_time)
  if(name MATCHES "^BM_ImportStore")
    set(import ${time})
  elseif(name MATCHES "^BM_FindYearWindow")
    set(find ${time})
  endif()
endforeach()
if(import STREQUAL "" OR find STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
message(STATUS "import: ${import} ms (target 2000 ms), Find over a year: ${find} ms (target 20 ms)")
# Compare in whole milliseconds (the JSON times are in the benchmarks' unit, ms).
string(REGEX MATCH "^[0-9]+" import_ms "${import}")
string(REGEX MATCH "^[0-9]+" find_int "${find}")
if(import_ms GREATER_EQUAL 2000)
  message(FATAL_ERROR "import takes ${import} ms, over 2000 ms")
endif()
if(find_int GREATER_EQUAL 20)
  message(FATAL_ERROR "Find over a year takes ${find} ms, over 20 ms")
endif()
