# Runs the PIM store benchmark and checks its targets: a store of 10,000
# contacts and 2,000 appointments imports in under 2 s, and a Find over a
# one-year window with recurrences answers in under 20 ms (wall-clock); a
# Find of one contact by name among 10,000 takes under 1 ms (no scan); and
# Pelmora's reads: the 10,000 contacts into the contact table, and a one-year
# window of 2,000 appointments (200 series) into the calendar table, each
# under 200 ms (the fastest of five runs).
# Usage: cmake -DBENCH=<outlook_bench> -P check_outlook_targets.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_TIME_FIELD real_time)
bench_best_times(--benchmark_filter=BM_ImportStore|BM_FindYearWindow|BM_FindContactByName
                 --benchmark_min_time=0.2)
bench_best_times(--benchmark_filter=BM_ReadContactsIntoTable|BM_ReadCalendarYear
                 --benchmark_min_time=0.5 --benchmark_repetitions=5)
set(contacts_read ${best_BM_ReadContactsIntoTable})
set(calendar_read ${best_BM_ReadCalendarYear})
if(contacts_read STREQUAL "" OR calendar_read STREQUAL "")
  message(FATAL_ERROR "read benchmark results missing")
endif()
message(STATUS "contacts read: ${contacts_read} ms (target 200 ms), calendar year read: ${calendar_read} ms "
               "(target 200 ms)")
if(contacts_read GREATER_EQUAL 200)
  message(FATAL_ERROR "reading 10,000 contacts takes ${contacts_read} ms, over 200 ms")
endif()
if(calendar_read GREATER_EQUAL 200)
  message(FATAL_ERROR "reading a year of 2,000 appointments takes ${calendar_read} ms, over 200 ms")
endif()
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
