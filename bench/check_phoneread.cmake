# Runs the whole-phone read (500 calendar entries, 1,000 contacts, the
# progress window showing every entry) and checks its target: under 0.5 s,
# the fastest of its runs (wall-clock, taken by the benchmark itself),
# scaled by the reference work timed in the same round and measured again
# while over (bench_rounds).
# Usage: cmake -DBENCH=<phoneread_bench> [-DREFERENCE=<reference_bench>] -P check_phoneread.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_COUNTERS fastest_ms)
set(REFERENCE_TIME_FIELD real_time)
function(phoneread_round)
  bench_best_times()
  check_under(BM_ReadWholePhone_fastest_ms 500 ms)
endfunction()
bench_rounds(phoneread_round)
