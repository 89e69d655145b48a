# bench_time(<json> <name regex> <field> <out var>): the field ("cpu_time",
# "real_time") of the first benchmark in Google Benchmark's JSON output whose
# name matches the regex; empty when none does.
function(bench_time json pattern field out)
  set(result "")
  string(JSON count LENGTH "${json}" benchmarks)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" benchmarks ${i} name)
      if(name MATCHES "${pattern}")
        string(JSON result GET "${json}" benchmarks ${i} ${field})
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
