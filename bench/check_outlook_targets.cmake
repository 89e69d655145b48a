# Runs the PIM store benchmark and checks its targets: a store of 10,000
# contacts and 2,000 appointments imports in under 2 s, and a Find over a
# one-year window with recurrences answers in under 20 ms (wall-clock); a
# Find of one contact by name among 10,000 takes under 1 ms (no scan).
# Usage: cmake -DBENCH=<outlook_bench> -P check_outlook_targets.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_filter=BM_ImportStore|BM_FindYearWindow|BM_FindContactByName
          --benchmark_min_time=0.2 --benchmark_format=json
  OUTPUT_VARIABLE json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark failed (${rc})")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/bench_time.cmake)
bench_time("${json}" "^BM_ImportStore" real_time import)
bench_time("${json}" "^BM_FindYearWindow" real_time find)
bench_time("${json}" "^BM_FindContactByName" real_time contact)
if(import STREQUAL "" OR find STREQUAL "" OR contact STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
message(STATUS "import: ${import} ms (target 2000 ms), Find over a year: ${find} ms (target 20 ms), "
               "Find of a contact: ${contact} us (target 1000 us)")
# Compare in whole units (the JSON times are in each benchmark's unit).
string(REGEX MATCH "^[0-9]+" import_ms "${import}")
string(REGEX MATCH "^[0-9]+" find_int "${find}")
if(import_ms GREATER_EQUAL 2000)
  message(FATAL_ERROR "import takes ${import} ms, over 2000 ms")
endif()
if(find_int GREATER_EQUAL 20)
  message(FATAL_ERROR "Find over a year takes ${find} ms, over 20 ms")
endif()
string(REGEX MATCH "^[0-9]+" contact_us "${contact}")
if(contact_us GREATER_EQUAL 1000)
  message(FATAL_ERROR "Find of a contact takes ${contact} us, over 1000 us")
endif()
