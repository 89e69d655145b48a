# Runs the sync benchmark and checks, for the calendar and the contacts, that
# matching 10,000 phone rows against 10,000 store rows costs no more than 15
# times matching 1,000 against 1,000, and stays under 50 ms (scaled by the
# reference work when REFERENCE is given). Each case runs several times,
# interleaved, and its fastest run counts.
# Usage: cmake -DBENCH=<sync_bench> -P check_sync_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
# Up to five rounds while a case is over its limit: the fastest run of all
# rounds counts, so that a spell of load on the machine, which slows the
# larger tables more and can last a minute on a shared one, does not decide
# the result.
foreach(round RANGE 1 5)
  bench_best_times(--benchmark_filter=BM_Match --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
                   --benchmark_min_time=0.1)
  set(all_within TRUE)
  foreach(bench BM_MatchCalendar BM_MatchContacts)
    case_scales_within(${bench} 1000 10000 15 within)
    if(NOT within)
      set(all_within FALSE)
    endif()
  endforeach()
  if(all_within)
    break()
  endif()
  message(STATUS "round ${round}: over the limit; measuring again")
endforeach()
bench_reference_scale()
math(EXPR limit "(50000 * ${reference_scale}) / 100")
foreach(bench BM_MatchCalendar BM_MatchContacts)
  check_case_scaling(${bench} 1000 10000 15)
  if(NOT large_time LESS limit)
    message(FATAL_ERROR "${bench}: 10,000 rows take ${large_time} us, not under ${limit} us "
                        "(50 ms scaled by the reference work)")
  endif()
endforeach()
