# Runs the sync benchmark and checks, for the calendar and the contacts, that
# matching 10,000 phone rows against 10,000 store rows costs no more than 15
# times matching 1,000 against 1,000, and stays under 50 ms. Each case runs
# several times and its fastest run counts, so that a busy machine does not
# decide the result.
# Usage: cmake -DBENCH=<sync_bench> -P check_sync_scaling.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
          --benchmark_min_time=0.1 --benchmark_format=json
  OUTPUT_VARIABLE json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "benchmark failed (${rc})")
endif()
string(JSON count LENGTH "${json}" benchmarks)
math(EXPR last "${count} - 1")
set(names)
foreach(i RANGE ${last})
  string(JSON type GET "${json}" benchmarks ${i} run_type)
  if(NOT type STREQUAL "iteration")
    continue()
  endif()
  string(JSON error ERROR_VARIABLE no_error GET "${json}" benchmarks ${i} error_message)
  if(NOT error STREQUAL "" AND NOT error MATCHES "NOTFOUND$")
    message(FATAL_ERROR "benchmark reported: ${error}")
  endif()
  string(JSON name GET "${json}" benchmarks ${i} run_name)
  string(JSON unit GET "${json}" benchmarks ${i} time_unit)
  if(NOT unit STREQUAL "us")
    message(FATAL_ERROR "expected microseconds, got ${unit}")
  endif()
  string(JSON time GET "${json}" benchmarks ${i} cpu_time)
  # Whole microseconds.
  string(REGEX REPLACE "\\..*" "" time "${time}")
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(NOT DEFINED best_${key} OR time LESS best_${key})
    set(best_${key} ${time})
  endif()
endforeach()
foreach(bench BM_MatchCalendar BM_MatchContacts)
  set(small ${best_${bench}_1000})
  set(large ${best_${bench}_10000})
  if(small STREQUAL "" OR large STREQUAL "")
    message(FATAL_ERROR "${bench}: results missing")
  endif()
  message(STATUS "${bench}: ${small} us at 1,000 rows, ${large} us at 10,000 rows")
  math(EXPR limit "(${small} + 1) * 15")
  if(large GREATER limit)
    message(FATAL_ERROR "${bench}: 10,000 rows (${large} us) exceed 15 times 1,000 rows (${small} us)")
  endif()
  if(NOT large LESS 50000)
    message(FATAL_ERROR "${bench}: 10,000 rows take ${large} us, not under 50 ms")
  endif()
endforeach()
