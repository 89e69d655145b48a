#!/usr/bin/env bash
# Runs test programs on a real X server (xvfb) with Qt's xcb platform, one
# after the other; fails when one fails. Each argument is a test program,
# optionally followed by "::" and a GoogleTest filter. Started by ctest
# under xvfb-run; the caller's platform choice (offscreen) is overridden.
set -u
export QT_QPA_PLATFORM=xcb
if [ -z "${DISPLAY:-}" ]; then
  echo "on_x_server.sh: no DISPLAY; run it under xvfb-run" >&2
  exit 1
fi
status=0
for arg in "$@"; do
  program=${arg%%::*}
  filter='*'
  [ "$program" != "$arg" ] && filter=${arg#*::}
  echo "== $(basename "$program") ($filter) on $DISPLAY"
  "$program" --gtest_filter="$filter" --gtest_brief=1 || status=1
done
exit $status
