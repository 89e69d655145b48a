# Runs the MIDI benchmark and checks that splitting the 1.36 MB file into its
# channel files in memory costs at most twice reading it (the fastest of five
# runs each), measured again while over (bench_rounds). Makes the file first
# when it is missing.
# Usage: cmake -DBENCH=<midi_bench> -DPYTHON=<python3> -DGENERATOR=<make_midi_bench_file.py>
#              -DMIDI_FILE=<out.mid> -P check_midi_split.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scaling_check.cmake)
if(NOT EXISTS ${MIDI_FILE})
  execute_process(COMMAND ${PYTHON} ${GENERATOR} ${MIDI_FILE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the benchmark's MIDI file was not made (${rc})")
  endif()
endif()
set(BENCH_ENV PLM_MIDI_BENCH_FILE=${MIDI_FILE})
set(BENCH_COUNTERS events files)
function(midi_round)
  bench_best_times(--benchmark_min_time=0.2 --benchmark_repetitions=5)
  foreach(case BM_Read BM_Split)
    if(NOT best_${case}_events EQUAL 320000)
      message(FATAL_ERROR "${case} read ${best_${case}_events} events, not 320000")
    endif()
  endforeach()
  if(NOT best_BM_Split_files EQUAL 16)
    message(FATAL_ERROR "the split wrote ${best_BM_Split_files} files, not 16")
  endif()
  message(STATUS "read ${best_BM_Read} us, split ${best_BM_Split} us (target: the split at most twice the read)")
  check_at_most(${best_BM_Read} ${best_BM_Split} 2 1
    "the split (${best_BM_Split} us) costs more than twice the read (${best_BM_Read} us)")
endfunction()
bench_rounds(midi_round)
