# Runs the PIM store benchmark and checks its targets: a store of 10,000
# contacts and 2,000 appointments imports in under 2 s, and a Find over a
# one-year window with recurrences answers in under 20 ms (wall-clock); a
# Find of one contact by name among 10,000 takes under 1 ms (no scan).
# Usage: cmake -DBENCH=<outlook_bench> -P check_outlook_targets.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_TIME_FIELD real_time)
bench_best_times(--benchmark_filter=BM_ImportStore|BM_FindYearWindow|BM_FindContactByName
                 --benchmark_min_time=0.2)
set(import ${best_BM_ImportStore})
set(find ${best_BM_FindYearWindow})
set(contact ${best_BM_FindContactByName})
if(import STREQUAL "" OR find STREQUAL "" OR contact STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
message(STATUS "import: ${import} ms (target 2000 ms), Find over a year: ${find} ms (target 20 ms), "
               "Find of a contact: ${contact} us (target 1000 us)")
if(import GREATER_EQUAL 2000)
  message(FATAL_ERROR "import takes ${import} ms, over 2000 ms")
endif()
if(find GREATER_EQUAL 20)
  message(FATAL_ERROR "Find over a year takes ${find} ms, over 20 ms")
endif()
if(contact GREATER_EQUAL 1000)
  message(FATAL_ERROR "Find of a contact takes ${contact} us, over 1000 us")
endif()
