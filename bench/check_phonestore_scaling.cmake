# Runs the phone-store benchmark for adding one contact and checks that an
# add to a phone book of 10,000 contacts costs no more than 1.5 times one to
# a phone book of 100.
# Usage: cmake -DBENCH=<phonestore_bench> -P check_phonestore_scaling.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_filter=BM_AddContact/
          --benchmark_min_time=0.2 --benchmark_format=json
  OUTPUT_VARIABLE json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark failed (${rc})")
endif()
string(JSON count LENGTH "${json}" benchmarks)
set(small "")
set(large "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} name)
  string(JSON time GET "${json}" benchmarks ${i} cpu_time)
  if(name STREQUAL "BM_AddContact/100")
    set(small ${time})
  elseif(name STREQUAL "BM_AddContact/10000")
    set(large ${time})
  endif()
endforeach()
if(small STREQUAL "" OR large STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
message(STATUS "Adding a contact: ${small} us at 100 contacts, ${large} us at 10,000 contacts")
# Compare in integer microseconds: 2 * large must not exceed 3 * small.
string(REGEX REPLACE "\\..*" "" small_us "${small}")
string(REGEX REPLACE "\\..*" "" large_us "${large}")
math(EXPR limit "(${small_us} + 1) * 3")
math(EXPR doubled "${large_us} * 2")
if(doubled GREATER limit)
  message(FATAL_ERROR "An add at 10,000 contacts (${large} us) exceeds 1.5 times one at 100 (${small} us)")
endif()
