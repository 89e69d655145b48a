#!/usr/bin/env bash
# Builds the fuzz targets of the phone text readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz and runs each
# for a fixed time from the golden texts of the tests and the seeds in
# fuzz/seeds/phone (lines ended by LF or CR alone, 8-bit UTF-8), then from one long
# text of about 1 MB with inputs up to 1 MB: a cost that grows faster than
# the text shows as a hang. Fails on a crash, a hang (over 5 s for one
# input) or a sanitizer report.
# PLM_FUZZ_SECONDS sets the time per target (default 30), PLM_FUZZ_LONG_SECONDS
# the time of its run on long texts (default 15).
# Then the sequencer device's open over any file, from the MIDI files of
# the tests, for PLM_FUZZ_SECONDS. Then the image kit's decoder, from the decoder test's pictures, for
# PLM_FUZZ_IMAGE_SECONDS each (default 20): over any bytes, and over BMP
# bytes with the BMP writer's way back. Then the PIM store's iCalendar and
# vCard imports (each file taken exported and read back), from the store
# tool's test files and the seeds in fuzz/seeds (nested parts, time zone
# rules), for PLM_FUZZ_IMPORT_SECONDS each (default 20). Then the command
# lines of the store's tool and the phone image tool over files of every
# kind (pipes, devices, folders, links to their own files; seeds in
# fuzz/seeds), for PLM_FUZZ_CLI_SECONDS each (default 20). Last Dravick's
# VARIANT conversions for PLM_FUZZ_VARIANT_SECONDS (default 20). The runs go
# side by side, as many at a time as there are cores and as the available
# memory holds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${PLM_FUZZ_SECONDS:-30}
long_seconds=${PLM_FUZZ_LONG_SECONDS:-15}
variant_seconds=${PLM_FUZZ_VARIANT_SECONDS:-20}
source scripts/deps.sh
plm_ccache_env
export QT_QPA_PLATFORM=offscreen

CC=clang CXX=clang++ plm_stage "fuzz configure" cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLM_FUZZ=ON -DPLM_BENCH=OFF
plm_stage "fuzz build" cmake --build build-fuzz --target vcard_fuzz vcal_fuzz midi_fuzz mci_open_fuzz \
  imagekit_decode_fuzz \
  imagekit_bmp_fuzz ics_import_fuzz vcf_import_fuzz pimstore_cli_fuzz phoneimage_cli_fuzz variant_fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

max_len=1048576

# A long text of the target's kind, CR LF ended lines, about 1 MB.
long_seed() {
  awk -v kind="$1" 'BEGIN {
    ORS = "\r\n"
    if (kind == "vcf") {
      print "BEGIN:VCARD"; print "VERSION:1.0"
      for (i = 0; i < 9000; ++i) {
        print "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BC=";
        print "ller " i ";J=C3=B6rg"
        print "ADR:;;Hauptstrasse " i ";Town;;12345;Land"
      }
      print "END:VCARD"
    } else {
      print "BEGIN:VCALENDAR"; print "VERSION:1.0"; print "BEGIN:VEVENT"
      for (i = 0; i < 6000; ++i) {
        print "DTSTART:20260301T0800" sprintf("%02d", i % 60) "Z"
        print "RRULE:W1 MO WE FR #0"
        print "DESCRIPTION:Termin " i "\\; Raum"; print " 4 im Haus"
        print "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gespr=C3=A4ch ="; print "M=C3=BCller " i
      }
      print "END:VEVENT"; print "END:VCALENDAR"
    }
  }'
}

# The runs are queued first and then run side by side, one per core: each
# keeps its own fixed time.
runs=()
queue_target() {
  runs+=("$*")
}

# One run of a target on a corpus: its log beside the corpus; a failure
# prints the log's end and keeps the input in the artifacts.
run_target() {
  local name=$1 corpus=$2 time=$3 work=$4
  shift 4
  local log="$corpus.log.txt"
  if ! "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$time" -timeout=5 -rss_limit_mb="$rss_limit_mb" "$@" \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$corpus" >"$log" 2>&1; then
    echo "fuzz target $name failed; inputs in $work/artifacts" >>"$log"
    return 1
  fi
}

# Says how one queued run went, in the order queued.
report_target() {
  local name=$1 corpus=$2 time=$3 work=$4
  local log="$corpus.log.txt"
  echo "== $name ($(basename "$corpus")): ${time} s"
  if grep -q "^fuzz target $name failed" "$log"; then
    tail -n 60 "$log"
    return 1
  fi
  grep -E "stat::number_of_executed_units|Done" "$log" | tail -n 2 || true
}

# The memory one run may take before libFuzzer stops it as a leak.
rss_limit_mb=2048

# How many runs go at a time: one per core, and no more than the memory
# available now (MemAvailable of $1, /proc/meminfo by default) holds at
# each run's limit; always at least one.
fuzz_jobs() {
  local cores avail_mb
  cores=$(plm_jobs)
  avail_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' "${1:-/proc/meminfo}" 2>/dev/null || true)
  if [ -z "$avail_mb" ]; then
    echo "$cores"
    return
  fi
  local by_memory=$(( avail_mb / rss_limit_mb ))
  [ "$by_memory" -ge 1 ] || by_memory=1
  echo $(( cores < by_memory ? cores : by_memory ))
}

# Runs the queue, at most fuzz_jobs runs at a time.
run_queue() {
  local jobs run status=0
  jobs=$(fuzz_jobs)
  echo "== fuzz runs: $jobs at a time"
  for run in "${runs[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    # shellcheck disable=SC2086
    run_target $run &
  done
  wait || true
  for run in "${runs[@]}"; do
    # shellcheck disable=SC2086
    report_target $run || status=1
  done
  return $status
}

fuzz_runs() {
# Its own names: the stage's name (plm_stage's) must not change.
local name ext work pair
runs=()
for pair in vcard:vcf vcal:vcs; do
  name=${pair%%:*}
  ext=${pair##*:}
  work=build-fuzz/fuzz/run-$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/long" "$work/artifacts"
  cp pelmora/phone/tests/data/*."$ext" fuzz/seeds/phone/*."$ext" "$work/corpus/"
  long_seed "$ext" >"$work/long/long.$ext"
  # The short texts of the tests, then long texts apart: a long seed would
  # otherwise make every input long and the run slow.
  queue_target "$name" "$work/corpus" "$seconds" "$work"
  queue_target "$name" "$work/long" "$long_seconds" "$work" -max_len="$max_len"
done
# The MIDI file readers (and the ring-tone engine's writers) the same way:
# the MIDI files of the tests, then the benchmark's file of 1.36 MB.
work=build-fuzz/fuzz/run-midi
rm -rf "$work"
mkdir -p "$work/corpus" "$work/long" "$work/artifacts"
cp plugins/sonaris/engine/tests/data/midi/*.mid "$work/corpus/"
python3 bench/make_midi_bench_file.py "$work/long/long.mid"
queue_target midi "$work/corpus" "$seconds" "$work"
queue_target midi "$work/long" "$long_seconds" "$work" -max_len=2000000
# The sequencer device's open from the same files and two that play for
# days (a pause of 16 days; one tick of 17 s before a pause of 8.5 years).
work=build-fuzz/fuzz/run-mci_open
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp plugins/sonaris/engine/tests/data/midi/*.mid "$work/corpus/"
printf 'MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0f\0\x90\x3c\x64\x60\x80\x3c\x40\xff\xff\xff\x7f\xff\x2f\0' \
  >"$work/corpus/pause.mid"
printf 'MThd\0\0\0\6\0\0\0\1\0\x01MTrk\0\0\0\x16\0\xff\x51\x03\xff\xff\xff\0\x90\x3c\x64\x01\x80\x3c\x40\xff\xff\xff\x7f\xff\x2f\0' \
  >"$work/corpus/slow.mid"
queue_target mci_open "$work/corpus" "$seconds" "$work" -max_len=65536

image_seconds=${PLM_FUZZ_IMAGE_SECONDS:-20}
for pair in "imagekit_decode:bmp png gif jpg tif" "imagekit_bmp:bmp"; do
  name=${pair%%:*}
  work=build-fuzz/fuzz/run-$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  for ext in ${pair##*:}; do
    cp platform/imagekit/tests/data/*."$ext" "$work/corpus/"
  done
  queue_target "$name" "$work/corpus" "$image_seconds" "$work" -max_len=16384
done

# The store's imports: the store tool's test files and the seeds of nested
# parts and time zone rules.
import_seconds=${PLM_FUZZ_IMPORT_SECONDS:-20}
for ext in ics vcf; do
  name=${ext}_import
  work=build-fuzz/fuzz/run-$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp tools/pimstore/tests/data/*."$ext" fuzz/seeds/"$ext"/*."$ext" "$work/corpus/"
  queue_target "$name" "$work/corpus" "$import_seconds" "$work" -max_len=65536
done

# The tools' command lines: the seeds name their commands over each kind of
# file; the tools' own output is left out of the logs.
cli_seconds=${PLM_FUZZ_CLI_SECONDS:-20}
for name in pimstore_cli phoneimage_cli; do
  work=build-fuzz/fuzz/run-$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/seeds/"$name"/* "$work/corpus/"
  queue_target "$name" "$work/corpus" "$cli_seconds" "$work" -max_len=512 -close_fd_mask=3
done

# The VARIANT conversions: a phone-book list of two rows, a byte array with
# lower bound 5, a message list with a date, and a list of texts claiming
# VARIANT elements (see fuzz/variant_fuzz.cpp for the layout).
work=build-fuzz/fuzz/run-variant
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
printf '\x00\x00\x08\x00\x02\x00\x04\x01\x05\x00\x01\x06\x04\x02Ab\x04\x01c\x04\x00\x04\x03xyz' \
  >"$work/corpus/phonebook"
printf '\x03\x01\x05\x05\x05hello' >"$work/corpus/bytes"
printf '\x01\x00\x08\x00\x01\x00\x05\x02\x01\x02\x03\x03\x03\x04\x01S\x03\x20' >"$work/corpus/messages"
printf '\x02\x00\x0a\x00\x01\x00\x03\x01a\x01b\x01c' >"$work/corpus/texts"
queue_target variant "$work/corpus" "$variant_seconds" "$work" -max_len=4096
run_queue
}

plm_stage "fuzz runs" fuzz_runs
