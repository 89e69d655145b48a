# Runs the phone-store benchmark's new contact, written as Pelmora writes
# one, beside a plain file write of the same bytes (on the disk, in real
# time, so that waiting for the disk counts) and checks that the contact
# costs no more than twelve times the file: no wait for the disk per card.
# Measured again while over the bound (bench_rounds).
# Usage: cmake -DBENCH=<phonestore_bench> -P check_phonestore_write.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BENCH_ON_DISK TRUE)
set(BENCH_TIME_FIELD real_time)
function(write_round)
  bench_best_times(--benchmark_filter=BM_Write --benchmark_min_time=0.2 --benchmark_repetitions=5
                   --benchmark_enable_random_interleaving=true)
  if(NOT DEFINED best_BM_WriteNewContact OR NOT DEFINED best_BM_WritePlainFile)
    message(FATAL_ERROR "benchmark results missing")
  endif()
  message(STATUS "A new contact: ${best_BM_WriteNewContact} us, a plain file: ${best_BM_WritePlainFile} us")
  check_at_most(${best_BM_WritePlainFile} ${best_BM_WriteNewContact} 12 1
    "A new contact (${best_BM_WriteNewContact} us) costs more than twelve times a plain file write (${best_BM_WritePlainFile} us)")
endfunction()
bench_rounds(write_round)
