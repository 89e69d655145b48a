# Runs the sync benchmark and checks, for the calendar and the contacts, that
# matching 10,000 phone rows against 10,000 store rows costs no more than 15
# times matching 1,000 against 1,000, and stays under 50 ms (scaled by the
# reference work when REFERENCE is given). Each case runs several times,
# interleaved, and its fastest run counts; a round over either bound is
# measured again (bench_rounds).
# Usage: cmake -DBENCH=<sync_bench> -P check_sync_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
function(match_round)
  bench_best_times(--benchmark_filter=BM_Match --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
                   --benchmark_min_time=0.1)
  bench_reference_scale()
  math(EXPR limit "(50000 * ${reference_scale}) / 100")
  foreach(bench BM_MatchCalendar BM_MatchContacts)
    check_case_scaling(${bench} 1000 10000 15)
    if(NOT large_time LESS limit)
      bench_over("${bench}: 10,000 rows take ${large_time} us, not under ${limit} us "
                 "(50 ms scaled by the reference work)")
    endif()
  endforeach()
endfunction()
bench_rounds(match_round)
