# Runs the calendar reader benchmark and checks that reading 4 MB of calendar
# text costs no more than twelve times reading 0.5 MB (eight times the text).
# Each size counts with its best of five runs, so that a busy machine does
# not decide.
# Usage: cmake -DBENCH=<vcal_reader_bench> -P check_vcal_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
bench_best_times(--benchmark_min_time=0.1 --benchmark_repetitions=5)
foreach(case BM_ReadLongCalendar BM_ReadFoldedCalendar)
  set(small ${best_${case}_524288})
  set(large ${best_${case}_4194304})
  if(small STREQUAL "" OR large STREQUAL "")
    message(FATAL_ERROR "benchmark results of ${case} missing")
  endif()
  message(STATUS "${case}: ${small} us at 0.5 MB, ${large} us at 4 MB")
  check_at_most(${small} ${large} 12 1
    "${case}: 4 MB (${large} us) costs more than twelve times 0.5 MB (${small} us)")
endforeach()
