#!/usr/bin/env bash
# Builds the fuzz targets of the phone text readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz and runs each
# for a fixed time from the golden texts of the tests. Fails on a crash, a
# hang (over 5 s for one input) or a sanitizer report.
# PLM_FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${PLM_FUZZ_SECONDS:-30}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export QT_QPA_PLATFORM=offscreen

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLM_FUZZ=ON -DPLM_BENCH=OFF
cmake --build build-fuzz --target vcard_fuzz vcal_fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for pair in vcard:vcf vcal:vcs; do
  name=${pair%%:*}
  ext=${pair##*:}
  work=build-fuzz/fuzz/run-$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp pelmora/phone/tests/data/*."$ext" "$work/corpus/"
  echo "== $name: ${seconds} s"
  if ! "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1; then
    tail -n 60 "$work/log.txt"
    echo "fuzz target $name failed; inputs in $work/artifacts" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$work/log.txt" | tail -n 2 || true
  fi
done
exit $status
