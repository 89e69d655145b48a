# Runs the sync benchmark's re-runs with nothing to do (BM_GroupRerun) of
# 2,000 appointments at one start time and 2,000 contacts of one name, each
# beside 2,000 ordinary ones, and checks that each crowded re-run costs at
# most three times its ordinary one. The fastest re-run of each kind counts;
# measured again while a kind is over its bound (bench_rounds).
# Usage: cmake -DBENCH=<sync_bench> -P check_group_rerun.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_COUNTERS rerun_ms)
set(BENCH_ENV SYNC_BENCH_EXTRA_RERUNS=2)
set(kinds BM_GroupRerun_kind_0 BM_GroupRerun_kind_1 BM_GroupRerun_kind_2 BM_GroupRerun_kind_3)
function(group_round)
  bench_best_times(--benchmark_filter=BM_GroupRerun)
  foreach(kind IN LISTS kinds)
    if("${best_${kind}_rerun_ms}" STREQUAL "")
      message(FATAL_ERROR "${kind}: results missing")
    endif()
  endforeach()
  set(start_ordinary ${best_BM_GroupRerun_kind_0_rerun_ms})
  set(start_one ${best_BM_GroupRerun_kind_1_rerun_ms})
  set(name_ordinary ${best_BM_GroupRerun_kind_2_rerun_ms})
  set(name_one ${best_BM_GroupRerun_kind_3_rerun_ms})
  message(STATUS "Re-run of 2,000 appointments: ${start_ordinary} ms ordinary, ${start_one} ms at one start time")
  message(STATUS "Re-run of 2,000 contacts: ${name_ordinary} ms ordinary, ${name_one} ms of one name")
  check_at_most(${start_ordinary} ${start_one} 3 1
    "2,000 appointments at one start time (${start_one} ms) take more than three times 2,000 ordinary ones (${start_ordinary} ms)")
  check_at_most(${name_ordinary} ${name_one} 3 1
    "2,000 contacts of one name (${name_one} ms) take more than three times 2,000 ordinary ones (${name_ordinary} ms)")
endfunction()
bench_rounds(group_round)
