# Runs the calendar reader benchmark and checks that reading 4 MB of calendar
# text costs no more than twelve times reading 0.5 MB (eight times the text).
# Each size counts with its best of five runs, measured again while over the
# limit (bench_rounds), so that a busy machine does not decide.
# Usage: cmake -DBENCH=<vcal_reader_bench> -P check_vcal_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
function(vcal_round)
  bench_best_times(--benchmark_min_time=0.1 --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true)
  foreach(case BM_ReadLongCalendar BM_ReadFoldedCalendar)
    check_case_scaling(${case} 524288 4194304 12)
  endforeach()
endfunction()
bench_rounds(vcal_round)
