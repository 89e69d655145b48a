# Runs the whole silent sync of both kinds (10,000 contacts and 2,000
# appointments against an empty phone of 1,000 contact and 500 calendar
# places) and checks its targets: the first run under 1.5 s, the re-run
# under 0.2 s (each scaled by the reference work timed in the same round,
# and measured again while over: bench_rounds), and the re-run logging
# nothing. A re-run that changes a byte of the phone's files or the store
# fails the benchmark itself. The same rounds with the links a real start
# installs (BM_ProgramSilentBothSync) must also log nothing and change
# nothing on their re-runs; their times are the in-process figure the whole
# program is compared with, and have no target.
# Usage: cmake -DBENCH=<sync_bench> -P check_silent_sync.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_COUNTERS first_ms rerun_ms rerun_logged)
# The run times are wall-clock times taken by the benchmark itself.
set(REFERENCE_TIME_FIELD real_time)
# Each round's re-run is timed three times; the fastest counts.
set(BENCH_ENV SYNC_BENCH_EXTRA_RERUNS=2)
function(silent_sync_round)
  bench_best_times(--benchmark_filter=SilentBothSync)
  # Counts, not times: over them is a fault in any round.
  check_count_under(BM_SilentBothSync_rerun_logged 1 "log lines")
  check_count_under(BM_ProgramSilentBothSync_rerun_logged 1 "log lines")
  check_under(BM_SilentBothSync_first_ms 1500 ms)
  check_under(BM_SilentBothSync_rerun_ms 200 ms)
endfunction()
bench_rounds(silent_sync_round)
