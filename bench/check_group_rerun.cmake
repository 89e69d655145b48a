# Runs the sync benchmark's re-runs with nothing to do (BM_GroupRerun) of
# 2,000 appointments at one start time and 2,000 contacts of one name, each
# beside 2,000 ordinary ones, and checks that each crowded re-run costs at
# most three times its ordinary one. The fastest re-run of each kind counts;
# the rounds are run again, up to five, while a kind is over its bound.
# Usage: cmake -DBENCH=<sync_bench> -P check_group_rerun.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_COUNTERS rerun_ms)
set(BENCH_ENV SYNC_BENCH_EXTRA_RERUNS=2)
set(kinds BM_GroupRerun_kind_0 BM_GroupRerun_kind_1 BM_GroupRerun_kind_2 BM_GroupRerun_kind_3)
foreach(round RANGE 1 5)
  foreach(kind IN LISTS kinds)
    unset(best_${kind}_rerun_ms)
  endforeach()
  bench_best_times(--benchmark_filter=BM_GroupRerun)
  foreach(kind IN LISTS kinds)
    set(value ${best_${kind}_rerun_ms})
    if(value STREQUAL "")
      message(FATAL_ERROR "${kind}: results missing")
    endif()
    if(NOT DEFINED fastest_${kind} OR value LESS fastest_${kind})
      set(fastest_${kind} ${value})
    endif()
  endforeach()
  math(EXPR start_limit "(${fastest_BM_GroupRerun_kind_0} + 1) * 3")
  math(EXPR name_limit "(${fastest_BM_GroupRerun_kind_2} + 1) * 3")
  if(NOT fastest_BM_GroupRerun_kind_1 GREATER start_limit AND NOT fastest_BM_GroupRerun_kind_3 GREATER name_limit)
    break()
  endif()
  message(STATUS "round ${round}: over the limit; measuring again")
endforeach()
message(STATUS "Re-run of 2,000 appointments: ${fastest_BM_GroupRerun_kind_0} ms ordinary, "
               "${fastest_BM_GroupRerun_kind_1} ms at one start time")
message(STATUS "Re-run of 2,000 contacts: ${fastest_BM_GroupRerun_kind_2} ms ordinary, "
               "${fastest_BM_GroupRerun_kind_3} ms of one name")
check_at_most(${fastest_BM_GroupRerun_kind_0} ${fastest_BM_GroupRerun_kind_1} 3 1
  "2,000 appointments at one start time (${fastest_BM_GroupRerun_kind_1} ms) take more than three times 2,000 ordinary ones (${fastest_BM_GroupRerun_kind_0} ms)")
check_at_most(${fastest_BM_GroupRerun_kind_2} ${fastest_BM_GroupRerun_kind_3} 3 1
  "2,000 contacts of one name (${fastest_BM_GroupRerun_kind_3} ms) take more than three times 2,000 ordinary ones (${fastest_BM_GroupRerun_kind_2} ms)")
