# Runs the image kit benchmark and checks that the picture editor's path for
# a 4000 x 3000 JPEG (decode, cut to 101 x 80, grey, tone, diffusion, 1-bit
# BMP) costs at most BOUND per mille of the plain decode of the same file by
# the same reader (Qt's JPEG reader, into memory taken as the kit takes it):
# the kit's own work stays within a share of the decode it follows. Both in
# CPU time, measured in the same run with their repetitions interleaved, the
# fastest of five each, measured again while over its bound (bench_rounds),
# so that a spell of load on the machine does not decide it. Where djpeg is
# installed its decode of the file is shown beside them, for information
# only: another program's decoder, whose figure moves with the processor.
# Usage: cmake -DBENCH=<imagekit_bench> -P check_imagekit_decode.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
set(BOUND 1300)
# The cases report their CPU time as manual time.
set(BENCH_TIME_FIELD real_time)
set(filter "BM_FitPipeline|BM_ReaderDecode")
find_program(DJPEG djpeg)
if(DJPEG)
  set(filter "${filter}|BM_Djpeg")
endif()
function(picture_round)
  bench_best_times(--benchmark_filter=${filter} --benchmark_repetitions=5
                   --benchmark_enable_random_interleaving=true)
  set(path ${best_BM_FitPipeline_manual_time})
  set(decode ${best_BM_ReaderDecode_manual_time})
  if(path STREQUAL "" OR decode STREQUAL "")
    message(FATAL_ERROR "benchmark results missing")
  endif()
  math(EXPR permille "${path} * 1000 / (${decode} + 1)")
  message(STATUS "fitting path ${path} us, the reader's decode ${decode} us: ${permille} per mille (bound ${BOUND})")
  if(DJPEG)
    set(djpeg ${best_BM_Djpeg_manual_time})
    math(EXPR djpeg_permille "${path} * 1000 / (${djpeg} + 1)")
    message(STATUS "djpeg's decode ${djpeg} us: the path is ${djpeg_permille} per mille of it (for information)")
  endif()
  check_at_most(${decode} ${path} ${BOUND} 1000
    "the fitting path (${path} us) costs more than ${BOUND} per mille of the reader's decode (${decode} us)")
endfunction()
bench_rounds(picture_round)
