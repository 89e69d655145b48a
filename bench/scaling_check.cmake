# What the timing checks share: run one benchmark program, take the CPU
# times of its cases, and compare two of them, or one against the reference
# work timed in the same run; and measure again while over the bound
# (bench_rounds).

# How many rounds a check measures at most while over its bound.
set(PLM_BENCH_ROUNDS 5)

# bench_rounds(<round>): calls the function <round>, which runs the
# benchmarks (bench_best_times) and checks their figures (check_at_most,
# check_case_scaling, check_under), up to PLM_BENCH_ROUNDS times while a
# check finds figures of the round over its bound. Each round measures
# afresh, its reference work included (before and after its benchmarks), so
# that a check compares only figures of one round; a spell of load on a
# shared machine, which slows one work more than another and can last a
# minute, does not decide the result. Over in every round, the check fails
# with what the last round found.
function(bench_rounds round)
  foreach(n RANGE 1 ${PLM_BENCH_ROUNDS})
    set_property(GLOBAL PROPERTY plm_bench_round ${n})
    set_property(GLOBAL PROPERTY plm_bench_over "")
    cmake_language(CALL ${round})
    get_property(over GLOBAL PROPERTY plm_bench_over)
    if(over STREQUAL "")
      set_property(GLOBAL PROPERTY plm_bench_round 0)
      return()
    endif()
    list(JOIN over "\n  " found)
    if(n LESS PLM_BENCH_ROUNDS)
      message(STATUS "round ${n} over its bound:\n  ${found}\nmeasuring again")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY plm_bench_round 0)
  message(FATAL_ERROR "over its bound in each of ${PLM_BENCH_ROUNDS} rounds; the last:\n  ${found}")
endfunction()

# A figure over its bound, said by the arguments (joined, as message joins
# them): noted for bench_rounds within a round, else the check fails at once.
function(bench_over)
  string(JOIN "" text ${ARGV})
  get_property(round GLOBAL PROPERTY plm_bench_round)
  if(round)
    set_property(GLOBAL APPEND PROPERTY plm_bench_over "${text}")
  else()
    message(FATAL_ERROR "${text}")
  endif()
endfunction()

# The round bench_rounds runs now (0 outside bench_rounds): the reference
# work is timed once for each.
function(bench_round_number out)
  get_property(round GLOBAL PROPERTY plm_bench_round)
  if(NOT round)
    set(round 0)
  endif()
  set(${out} ${round} PARENT_SCOPE)
endfunction()

# Runs ${BENCH} with the given arguments (JSON output is added) and sets, in
# the caller, best_<case> to the fastest time of each case in whole units of
# its time unit (<case> is the run name without its iteration and real-time
# marks, made an identifier). The CPU time counts unless BENCH_TIME_FIELD
# names another field (real_time for cases that wait on the disk). With
# repetitions each case runs several times and its fastest run counts, so a
# busy machine does not decide the result. A case that reports an error fails.
# Each counter named in BENCH_COUNTERS sets best_<case>_<counter> to its
# largest value over the runs in whole units, so that a flag any run raised
# shows.
#
# The benchmarks keep their files in a folder in memory (/dev/shm) where the
# machine has one, so that the figures are the program's own: on a disk,
# waiting for the written files and finding free inodes among ones deleted
# moments before (other tests delete many) can take longer than the program
# itself, and varies from run to run. Set BENCH_ON_DISK to keep the usual
# temporary folder.
function(bench_best_times)
  set(env_command "")
  if(NOT BENCH_ON_DISK AND IS_DIRECTORY /dev/shm)
    set(probe /dev/shm/plm-bench-probe-${CMAKE_CURRENT_LIST_LINE})
    file(MAKE_DIRECTORY ${probe})
    if(IS_DIRECTORY ${probe})
      file(REMOVE_RECURSE ${probe})
      set(env_command ${CMAKE_COMMAND} -E env TMPDIR=/dev/shm)
    endif()
  endif()
  # BENCH_ENV: further NAME=value settings for the benchmark's environment.
  if(BENCH_ENV)
    if(NOT env_command)
      set(env_command ${CMAKE_COMMAND} -E env)
    endif()
    list(APPEND env_command ${BENCH_ENV})
  endif()
  # The reference work once before the round's first benchmark (see
  # bench_reference_scale).
  bench_round_number(round)
  get_property(before_known GLOBAL PROPERTY plm_reference_before_${round} SET)
  if(REFERENCE AND NOT before_known)
    bench_reference_time(before)
    set_property(GLOBAL PROPERTY plm_reference_before_${round} ${before})
  endif()
  execute_process(
    COMMAND ${env_command} ${BENCH} ${ARGN} --benchmark_format=json
    OUTPUT_VARIABLE json
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "benchmark failed (${rc})")
  endif()
  string(JSON count LENGTH "${json}" benchmarks)
  math(EXPR last "${count} - 1")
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
    if(NOT DEFINED BENCH_TIME_FIELD)
      set(BENCH_TIME_FIELD cpu_time)
    endif()
    string(JSON time GET "${json}" benchmarks ${i} ${BENCH_TIME_FIELD})
    string(REGEX REPLACE "\\..*" "" time "${time}")
    string(REGEX REPLACE "/(iterations:[0-9]+|real_time)" "" name "${name}")
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(NOT DEFINED best_${key} OR time LESS best_${key})
      set(best_${key} ${time})
      set(best_${key} ${time} PARENT_SCOPE)
    endif()
    foreach(counter IN LISTS BENCH_COUNTERS)
      string(JSON value ERROR_VARIABLE missing GET "${json}" benchmarks ${i} ${counter})
      if(NOT missing STREQUAL "NOTFOUND" AND NOT missing STREQUAL "")
        message(FATAL_ERROR "${name}: no counter ${counter}")
      endif()
      string(REGEX REPLACE "\\..*" "" value "${value}")
      if(NOT DEFINED best_${key}_${counter} OR value GREATER best_${key}_${counter})
        set(best_${key}_${counter} ${value})
        set(best_${key}_${counter} ${value} PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

# Runs ${BENCH} with the filter and minimum time; sets small_time and
# large_time in the caller to the CPU times of the two named cases.
function(bench_case_times filter min_time small_name large_name)
  bench_best_times(--benchmark_filter=${filter} --benchmark_min_time=${min_time})
  string(MAKE_C_IDENTIFIER "${small_name}" small_key)
  string(MAKE_C_IDENTIFIER "${large_name}" large_key)
  if(NOT DEFINED best_${small_key} OR NOT DEFINED best_${large_key})
    message(FATAL_ERROR "benchmark results missing")
  endif()
  set(small_time ${best_${small_key}} PARENT_SCOPE)
  set(large_time ${best_${large_key}} PARENT_SCOPE)
endfunction()

# Fails with `text` when large exceeds num/den times small (compared in
# whole units of the benchmark's time unit).
function(check_at_most small large num den text)
  math(EXPR limit "(${small} + 1) * ${num}")
  math(EXPR scaled "${large} * ${den}")
  if(scaled GREATER limit)
    bench_over("${text}")
  endif()
endfunction()

# After bench_best_times: the fastest times of `case` at the two sizes,
# reported and checked to grow by at most `factor`; small_time and
# large_time are set in the caller.
function(check_case_scaling case small_arg large_arg factor)
  set(small ${best_${case}_${small_arg}})
  set(large ${best_${case}_${large_arg}})
  if(small STREQUAL "" OR large STREQUAL "")
    message(FATAL_ERROR "${case}: results missing")
  endif()
  message(STATUS "${case}: ${small} at ${small_arg}, ${large} at ${large_arg}")
  check_at_most(${small} ${large} ${factor} 1
    "${case}: ${large_arg} (${large}) costs more than ${factor} times ${small_arg} (${small})")
  set(small_time ${small} PARENT_SCOPE)
  set(large_time ${large} PARENT_SCOPE)
endfunction()

# The reference work's time (bench/reference_bench.cpp, CPU milliseconds, the
# fastest of its runs) on the machine the absolute targets were set on.
set(PLM_REFERENCE_MS 20)

# Sets <out> in the caller to the reference work's fastest time here, in
# whole milliseconds: CPU time, or the real time where BENCH_TIME_FIELD or
# REFERENCE_TIME_FIELD say so (as the checked cases are timed).
function(bench_reference_time out)
  set(field cpu_time)
  if(BENCH_TIME_FIELD STREQUAL "real_time" OR REFERENCE_TIME_FIELD STREQUAL "real_time")
    set(field real_time)
  endif()
  execute_process(
    COMMAND ${REFERENCE} --benchmark_repetitions=5 --benchmark_format=json
    OUTPUT_VARIABLE json
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reference benchmark failed (${rc})")
  endif()
  string(JSON count LENGTH "${json}" benchmarks)
  math(EXPR last "${count} - 1")
  set(best "")
  foreach(i RANGE ${last})
    string(JSON type GET "${json}" benchmarks ${i} run_type)
    if(type STREQUAL "iteration")
      string(JSON time GET "${json}" benchmarks ${i} ${field})
      if(best STREQUAL "" OR time LESS best)
        set(best ${time})
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "\\..*" "" best_ms "${best}")
  set(${out} ${best_ms} PARENT_SCOPE)
endfunction()

# Sets reference_scale in the caller: how many times slower than the machine
# the targets were set on this one runs the reference work now (at least 1;
# 1 when no reference program was given as REFERENCE). It is measured in the
# same round as the benchmark, just before it and once more after it, and
# the slower of the two counts: a machine whose speed changes while the
# benchmark runs (a shared one) is measured at the speed the benchmark met.
# A loaded or slower machine scales its limits and a faster one keeps them.
function(bench_reference_scale)
  bench_round_number(round)
  get_property(known GLOBAL PROPERTY plm_reference_scale_${round} SET)
  if(known)
    get_property(scale GLOBAL PROPERTY plm_reference_scale_${round})
    set(reference_scale ${scale} PARENT_SCOPE)
    return()
  endif()
  if(REFERENCE)
    bench_reference_time(best_ms)
    get_property(before GLOBAL PROPERTY plm_reference_before_${round})
    if(before AND before GREATER best_ms)
      message(STATUS "reference work before the benchmark: ${before} ms, after it: ${best_ms} ms")
      set(best_ms ${before})
    endif()
    # In hundredths, so that the scale keeps two decimals in integer maths.
    math(EXPR scale100 "(${best_ms} * 100) / ${PLM_REFERENCE_MS}")
    if(scale100 LESS 100)
      set(scale100 100)
    endif()
    message(STATUS "reference work: ${best_ms} ms here, ${PLM_REFERENCE_MS} ms where the targets were set")
    set(scale ${scale100})
  else()
    set(scale 100)
  endif()
  set_property(GLOBAL PROPERTY plm_reference_scale_${round} ${scale})
  set(reference_scale ${scale} PARENT_SCOPE)
endfunction()

# After bench_best_times: the fastest time of `case`, reported and checked to
# stay under `limit` (in the case's time unit, named by `unit`), the limit
# scaled by the reference work's time (bench_reference_scale).
function(check_under case limit unit)
  set(time ${best_${case}})
  if(time STREQUAL "")
    message(FATAL_ERROR "${case}: results missing")
  endif()
  bench_reference_scale()
  math(EXPR scaled "(${limit} * ${reference_scale}) / 100")
  message(STATUS "${case}: ${time} ${unit} (target under ${limit} ${unit}, here ${scaled} ${unit})")
  if(NOT time LESS scaled)
    bench_over("${case} takes ${time} ${unit}, not under ${scaled} ${unit} "
               "(${limit} ${unit} scaled by the reference work)")
  endif()
endfunction()

# A limit on a count, not a time: never scaled.
function(check_count_under case limit unit)
  set(value ${best_${case}})
  if(value STREQUAL "")
    message(FATAL_ERROR "${case}: results missing")
  endif()
  message(STATUS "${case}: ${value} ${unit} (under ${limit})")
  if(NOT value LESS limit)
    message(FATAL_ERROR "${case}: ${value} ${unit}, not under ${limit}")
  endif()
endfunction()
