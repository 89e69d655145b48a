# Runs the zone benchmark and checks that a calendar whose time zone repeats
# every second, minute or hour imports in at most four times the time of
# one repeating every day, and that a zone of 400 yearly parts, or of 40
# parts changing 31 times a year, imports in at most four times the time
# of a real zone; 200 events in a real zone in the years from 3000, or each
# two years after the one before, in at most four times the time of 200
# events of one year. Each case counts with its best of five runs, measured
# again while over the limit (bench_rounds), so that a busy machine does not decide.
# Usage: cmake -DBENCH=<zone_bench> -P check_zone_costs.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(zone_cases "BM_ImportZone 0 1 4" "BM_ImportZone 0 2 4" "BM_ImportZone 0 3 4" "BM_ImportZone 4 5 4"
               "BM_ImportZone 4 6 4" "BM_ImportZone 7 8 4" "BM_ImportZone 7 9 4")
function(zone_round)
  bench_best_times(--benchmark_min_time=0.1 --benchmark_repetitions=5
                   --benchmark_enable_random_interleaving=true)
  foreach(spec IN LISTS zone_cases)
    string(REPLACE " " ";" spec "${spec}")
    check_case_scaling(${spec})
  endforeach()
endfunction()
bench_rounds(zone_round)
