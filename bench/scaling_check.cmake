# What the scaling checks share: run one benchmark program, take the CPU
# times of two of its cases, and compare them.

# Runs ${BENCH} with the filter and minimum time; sets small_time and
# large_time in the caller to the CPU times of the two named cases.
function(bench_case_times filter min_time small_name large_name)
  execute_process(
    COMMAND ${BENCH} --benchmark_filter=${filter}
            --benchmark_min_time=${min_time} --benchmark_format=json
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
    if(name STREQUAL small_name)
      set(small ${time})
    elseif(name STREQUAL large_name)
      set(large ${time})
    endif()
  endforeach()
  if(small STREQUAL "" OR large STREQUAL "")
    message(FATAL_ERROR "benchmark results missing")
  endif()
  set(small_time ${small} PARENT_SCOPE)
  set(large_time ${large} PARENT_SCOPE)
endfunction()

# Fails with `text` when large exceeds num/den times small (compared in
# whole units of the benchmark's time unit).
function(check_at_most small large num den text)
  string(REGEX REPLACE "\\..*" "" small_whole "${small}")
  string(REGEX REPLACE "\\..*" "" large_whole "${large}")
  math(EXPR limit "(${small_whole} + 1) * ${num}")
  math(EXPR scaled "${large_whole} * ${den}")
  if(scaled GREATER limit)
    message(FATAL_ERROR "${text}")
  endif()
endfunction()
