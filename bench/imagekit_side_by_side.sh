#!/usr/bin/env bash
# Side by side, each as its own process on the same 4000 x 3000 JPEG: the
# picture editor's path (decode, fit to 101 x 80, grey, tone, diffusion,
# 1-bit BMP), ImageMagick's convert doing the same, and libjpeg-turbo's
# djpeg decoding the file alone. Each runs several times; the fastest run
# counts, in wall-clock time and in CPU time (user + system; convert may use
# several cores). Our program's start (loading Qt and its image plug-ins)
# is measured apart, on a picture of one pixel, since inside the picture
# editor it is paid once. bench/check_imagekit_decode.cmake holds the path
# against the plain decode by the same reader within one process; djpeg's
# figure here moves with the processor (its SIMD paths and Qt's differ).
#
# Each one's peak memory (largest resident set) is shown beside its times
# where GNU time (/usr/bin/time) is installed.
#
# Usage: bench/imagekit_side_by_side.sh [BUILD_DIR [JPEG]]
#   BUILD_DIR  the build with bench/imagekit_bench (default: build)
#   JPEG       the photo to use (default: one the benchmark generates;
#              `imagekit_bench --make-jpeg FILE 12000 9000` writes a
#              108-megapixel one, which the path reads reduced)
# PLM_SIDE_RUNS sets the runs of each (default 5). Needs convert
# (imagemagick) and djpeg (libjpeg-turbo-progs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jpeg=${2:-}
runs=${PLM_SIDE_RUNS:-5}
bench=$build/bench/imagekit_bench
[ -x "$bench" ] || { echo "$bench not found: build the target imagekit_bench" >&2; exit 1; }
for tool in convert djpeg; do
  command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$jpeg" ]; then
  jpeg=$work/photo.jpg
  "$bench" --make-jpeg "$jpeg"
fi
convert xc:white "$work/pixel.jpg"

gnu_time=""
[ -x /usr/bin/time ] && gnu_time=/usr/bin/time

# Runs the command $runs times; sets best_real and best_cpu (ms) and peak
# (MB, the smallest of the runs' peaks; "-" without GNU time).
measure() {
  best_real=""
  best_cpu=""
  peak="-"
  local i t real user sys cpu kb
  for ((i = 0; i < runs; i++)); do
    if [ -n "$gnu_time" ]; then
      t=$("$gnu_time" -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -n 1)
      read -r real user sys kb <<<"$t"
      kb=$((kb / 1024))
      if [ "$peak" = "-" ] || [ "$kb" -lt "$peak" ]; then peak=$kb; fi
    else
      t=$( { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 )
      read -r real user sys <<<"$t"
    fi
    real=$(awk -v r="$real" 'BEGIN { printf "%.0f", r * 1000 }')
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
    if [ -z "$best_real" ] || [ "$real" -lt "$best_real" ]; then best_real=$real; fi
    if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
  done
}

measure "$bench" --pipeline "$jpeg" "$work/ours.bmp"
ours_real=$best_real ours_cpu=$best_cpu ours_peak=$peak
measure "$bench" --pipeline "$work/pixel.jpg" "$work/pixel.bmp"
start_real=$best_real start_cpu=$best_cpu start_peak=$peak
measure convert "$jpeg" -resize '101x80!' -colorspace gray -dither FloydSteinberg -monochrome "BMP3:$work/convert.bmp"
convert_real=$best_real convert_cpu=$best_cpu convert_peak=$peak
measure djpeg -outfile /dev/null "$jpeg"
djpeg_real=$best_real djpeg_cpu=$best_cpu djpeg_peak=$peak

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
echo "$(basename "$jpeg"), fastest of $runs runs:"
printf '  %-28s %8s %8s %8s\n' "" "wall ms" "CPU ms" "peak MB"
printf '  %-28s %8s %8s %8s\n' "ours (imagekit_bench)" "$ours_real" "$ours_cpu" "$ours_peak"
printf '  %-28s %8s %8s %8s\n' "  of which its start" "$start_real" "$start_cpu" "$start_peak"
printf '  %-28s %8s %8s %8s\n' "ImageMagick convert" "$convert_real" "$convert_cpu" "$convert_peak"
printf '  %-28s %8s %8s %8s\n' "djpeg (decode alone)" "$djpeg_real" "$djpeg_cpu" "$djpeg_peak"
echo "  ours / convert: $(ratio "$ours_real" "$convert_real") wall, $(ratio "$ours_cpu" "$convert_cpu") CPU (target at most 0.25)"
echo "  ours / djpeg:   $(ratio "$ours_real" "$djpeg_real") wall, $(ratio "$ours_cpu" "$djpeg_cpu") CPU;" \
  "without our start $(ratio $((ours_real - start_real)) "$djpeg_real") wall," \
  "$(ratio $((ours_cpu - start_cpu)) "$djpeg_cpu") CPU"
