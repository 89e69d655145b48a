# Runs the whole silent sync of both kinds (10,000 contacts and 2,000
# appointments against an empty phone of 1,000 contact and 500 calendar
# places) and checks its targets: the first run under 1.5 s, and the re-run
# changing no byte of the phone's files or the store and logging nothing.
# With -DCHECK=rerun it checks the re-run's time instead: under 0.2 s.
# Usage: cmake -DBENCH=<sync_bench> [-DCHECK=rerun] -P check_silent_sync.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_COUNTERS first_ms rerun_ms phone_changed store_changed rerun_logged)
if(CHECK STREQUAL "rerun")
  # Each round's re-run is timed three times; the fastest counts.
  set(BENCH_ENV SYNC_BENCH_EXTRA_RERUNS=2)
endif()
bench_best_times(--benchmark_filter=BM_SilentBothSync)
if(CHECK STREQUAL "rerun")
  check_under(BM_SilentBothSync_rerun_ms 200 ms)
else()
  check_under(BM_SilentBothSync_first_ms 1500 ms)
  check_under(BM_SilentBothSync_phone_changed 1 "changed phone runs")
  check_under(BM_SilentBothSync_store_changed 1 "changed store runs")
  check_under(BM_SilentBothSync_rerun_logged 1 "log lines")
endif()
