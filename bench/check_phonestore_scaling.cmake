# Runs the phone-store benchmark for adding one contact and checks that an
# add to a phone book of 10,000 contacts costs no more than 1.5 times one to
# a phone book of 100, measured again while over (bench_rounds).
# Usage: cmake -DBENCH=<phonestore_bench> -P check_phonestore_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
function(phonestore_round)
  # Five interleaved runs of each size; the fastest of each counts, so that a
  # busy disk does not decide the result.
  bench_best_times(--benchmark_filter=BM_AddContact/ --benchmark_min_time=0.1
                   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true)
  set(small_time ${best_BM_AddContact_100})
  set(large_time ${best_BM_AddContact_10000})
  if(small_time STREQUAL "" OR large_time STREQUAL "")
    message(FATAL_ERROR "benchmark results missing")
  endif()
  message(STATUS "Adding a contact: ${small_time} us at 100 contacts, ${large_time} us at 10,000 contacts")
  check_at_most(${small_time} ${large_time} 3 2
    "An add at 10,000 contacts (${large_time} us) exceeds 1.5 times one at 100 (${small_time} us)")
endfunction()
bench_rounds(phonestore_round)
