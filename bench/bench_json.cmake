# Runs the benchmark program BENCH with the given options and puts its JSON
# report into `out`; a failed run stops the script.
function(run_bench_json out)
  execute_process(
    COMMAND ${BENCH} ${ARGN} --benchmark_format=json
    OUTPUT_VARIABLE json
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "benchmark failed (${rc})")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()
