# Runs the sync benchmark and checks, for the calendar and the contacts, that
# matching 10,000 phone rows against 10,000 store rows costs no more than 15
# times matching 1,000 against 1,000, and stays under 50 ms. Each case runs
# several times, interleaved, and its fastest run counts.
# Usage: cmake -DBENCH=<sync_bench> -P check_sync_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
bench_best_times(--benchmark_filter=BM_Match --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
                 --benchmark_min_time=0.1)
foreach(bench BM_MatchCalendar BM_MatchContacts)
  set(small ${best_${bench}_1000})
  set(large ${best_${bench}_10000})
  if(small STREQUAL "" OR large STREQUAL "")
    message(FATAL_ERROR "${bench}: results missing")
  endif()
  message(STATUS "${bench}: ${small} us at 1,000 rows, ${large} us at 10,000 rows")
  check_at_most(${small} ${large} 15 1
    "${bench}: 10,000 rows (${large} us) exceed 15 times 1,000 rows (${small} us)")
  if(NOT large LESS 50000)
    message(FATAL_ERROR "${bench}: 10,000 rows take ${large} us, not under 50 ms")
  endif()
endforeach()
