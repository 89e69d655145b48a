# Runs the record-set benchmark for Find by EntryID and checks that a Find at
# 100,000 rows costs no more than ten times one at 1,000 rows, measured again
# while over (bench_rounds).
# Usage: cmake -DBENCH=<recordset_bench> -P check_find_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
function(find_round)
  bench_case_times(BM_FindByEntryID 0.05 BM_FindByEntryID/1000 BM_FindByEntryID/100000)
  message(STATUS "Find by EntryID: ${small_time} ns at 1,000 rows, ${large_time} ns at 100,000 rows")
  check_at_most(${small_time} ${large_time} 10 1
    "Find at 100,000 rows (${large_time} ns) exceeds ten times 1,000 rows (${small_time} ns)")
endfunction()
bench_rounds(find_round)
