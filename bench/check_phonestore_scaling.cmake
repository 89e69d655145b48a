# Runs the phone-store benchmark for adding one contact and checks that an
# add to a phone book of 10,000 contacts costs no more than 1.5 times one to
# a phone book of 100.
# Usage: cmake -DBENCH=<phonestore_bench> -P check_phonestore_scaling.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
bench_case_times(BM_AddContact/ 0.2 BM_AddContact/100 BM_AddContact/10000)
message(STATUS "Adding a contact: ${small_time} us at 100 contacts, ${large_time} us at 10,000 contacts")
check_at_most(${small_time} ${large_time} 3 2
  "An add at 10,000 contacts (${large_time} us) exceeds 1.5 times one at 100 (${small_time} us)")
