#!/usr/bin/env bash
# Runs one shard of a test program built with the sanitizers. The leak
# check's own tracer thread can crash as the process ends ("Tracer caught
# signal 11": a fault of the checker, seen now and then on a loaded
# machine). A run whose tests all passed and that ended so is run once
# more. Any other failure, a leak report included, stands as it is.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$@" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ] || [ "$attempt" -eq 2 ] \
     || ! grep -q '^Tracer caught signal' "$out" \
     || ! grep -q '^\[  PASSED  \]' "$out" \
     || grep -q -e '^\[  FAILED  \]' -e 'ERROR: LeakSanitizer: detected memory leaks' "$out"; then
    exit "$rc"
  fi
  echo "== the leak checker crashed as the process ended; the shard runs once more"
done
