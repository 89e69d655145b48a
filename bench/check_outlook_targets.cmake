# Runs the PIM store benchmark and checks its targets: a store of 10,000
# contacts and 2,000 appointments imports in under 2 s, and a Find over a
# one-year window with recurrences answers in under 20 ms (wall-clock); a
# Find of one contact by name among 10,000 takes under 1 ms (no scan); and
# Pelmora's reads: the 10,000 contacts into the contact table, and a one-year
# window of 2,000 appointments (200 series) into the calendar table, each
# under 200 ms (the fastest of five runs). Each target is scaled by the
# reference work timed in the same round, and measured again while over
# (bench_rounds).
# Usage: cmake -DBENCH=<outlook_bench> -P check_outlook_targets.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_TIME_FIELD real_time)
function(outlook_round)
  bench_best_times(--benchmark_filter=BM_ImportStore|BM_FindYearWindow|BM_FindContactByName
                   --benchmark_min_time=0.2)
  bench_best_times(--benchmark_filter=BM_ReadContactsIntoTable|BM_ReadCalendarYear
                   --benchmark_min_time=0.5 --benchmark_repetitions=5)
  check_under(BM_ReadContactsIntoTable 200 ms)
  check_under(BM_ReadCalendarYear 200 ms)
  check_under(BM_ImportStore 2000 ms)
  check_under(BM_FindYearWindow 20 ms)
  check_under(BM_FindContactByName 1000 us)
endfunction()
bench_rounds(outlook_round)
