# Runs the image kit benchmark and checks that the picture editor's path for
# a 4000 x 3000 JPEG (decode, cut to 101 x 80, grey, tone, diffusion, 1-bit
# BMP) costs at most 1.3 times djpeg's decode of the same file, both in CPU
# time, measured in the same run, the fastest of five runs each.
# Usage: cmake -DBENCH=<imagekit_bench> -P check_imagekit_djpeg.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
# The cases report their CPU time as manual time.
set(BENCH_TIME_FIELD real_time)
bench_best_times(--benchmark_filter=BM_FitPipeline|BM_Djpeg --benchmark_repetitions=5)
set(path ${best_BM_FitPipeline_manual_time})
set(djpeg ${best_BM_Djpeg_manual_time})
if(path STREQUAL "" OR djpeg STREQUAL "")
  message(FATAL_ERROR "benchmark results missing")
endif()
math(EXPR permille "${path} * 1000 / (${djpeg} + 1)")
message(STATUS "fitting path ${path} us, djpeg ${djpeg} us: ${permille} per mille of djpeg (target at most 1300)")
check_at_most(${djpeg} ${path} 13 10
  "the fitting path (${path} us) costs more than 1.3 times djpeg's decode (${djpeg} us)")
