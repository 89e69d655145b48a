#!/usr/bin/env bash
# The silent sync of both kinds as a user runs it: `pelmora BOTH` as a whole
# process, without a display, on a PIM store made with pimstore from a
# generated calendar and address book and on a phone image made with
# phoneimage, all in a state folder on the disk. The store holds CONTACTS
# contacts and 2,000 appointments (200 of them weekly series) from four days
# ahead on, as in bench/sync_bench's BM_SilentBothSync; the phone is empty,
# with 1,000 contact and 500 calendar places, and the settings are those of
# that benchmark (a complete sync of the next month's entries).
#
# Each round copies the prepared folder afresh and runs `pelmora BOTH` twice:
# the first run fills the phone, the re-run must change no byte of the phone
# or the store and must exit with status 0 (the script fails otherwise). The
# fastest round counts, in wall-clock time and in CPU time (user + system),
# and the round with the least peak resident memory of each run.
#
# Usage: bench/whole_process.sh [BUILD_DIR] CONTACTS [ROUNDS]
#   BUILD_DIR  the build with pelmora, pimstore, phoneimage and regtool
#              (default: build)
#   CONTACTS   contacts in the store (for example 10000)
#   ROUNDS     rounds (default 3)
# Environment: PLM_WHOLE_APPOINTMENTS, PLM_WHOLE_SERIES, PLM_WHOLE_PHONE_CONTACTS,
# PLM_WHOLE_PHONE_CALENDAR change the sizes above; PLM_WHOLE_ON_PHONE=1 puts
# the contacts and the single appointments on the phone instead (a user's
# first sync of a full phone into an empty store; the phone gets room for
# them all, no series); PLM_WHOLE_WORK names the
# folder to work in (default: a new folder under $TMPDIR, removed at the end).
# Output: one line per round, then RESULT lines (milliseconds, kilobytes):
#   RESULT first_real_ms, first_cpu_ms, rerun_real_ms, rerun_cpu_ms,
#   first_peak_kb, rerun_peak_kb
set -euo pipefail
if [ $# -ge 2 ] && ! [[ $1 =~ ^[0-9]+$ ]]; then
  build=$1
  shift
else
  build=build
fi
contacts=${1:?usage: whole_process.sh [BUILD_DIR] CONTACTS [ROUNDS]}
rounds=${2:-3}
appointments=${PLM_WHOLE_APPOINTMENTS:-2000}
series=${PLM_WHOLE_SERIES:-200}
phone_contacts=${PLM_WHOLE_PHONE_CONTACTS:-1000}
phone_calendar=${PLM_WHOLE_PHONE_CALENDAR:-500}
build=$(cd "$build" && pwd)
pelmora=$build/pelmora/app/pelmora
pimstore=$build/tools/pimstore/pimstore
phoneimage=$build/tools/phoneimage/phoneimage
regtool=$build/tools/regtool/regtool
for tool in "$pelmora" "$pimstore" "$phoneimage" "$regtool"; do
  [ -x "$tool" ] || { echo "$tool not found: build the targets pelmora pimstore phoneimage regtool" >&2; exit 1; }
done
# GNU time tells a process's peak resident memory.
[ -x /usr/bin/time ] || { echo "/usr/bin/time not found: install the package time" >&2; exit 1; }

if [ -n "${PLM_WHOLE_WORK:-}" ]; then
  work=$PLM_WHOLE_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
pristine=$work/pristine
rm -rf "$pristine"
mkdir -p "$pristine"

# The calendar: weekly series first, then single appointments, one a day
# over 360 days from four days ahead, 08:00 to 17:00.
first_day=$(date -d "$(date +%Y-%m-%d) 12:00 UTC + 4 days" +%s)
awk -v n="$appointments" -v series="$series" -v first="$first_day" 'BEGIN {
  printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
  for (i = 0; i < n; i++) {
    day = strftime("%Y%m%d", first + (i % 360) * 86400, 1)
    hour = sprintf("%02d", 8 + i % 10)
    printf "BEGIN:VEVENT\r\nUID:bench-%d\r\nDTSTAMP:20260101T000000Z\r\n", i
    printf "DTSTART:%sT%s0000\r\nDTEND:%sT%s4500\r\nSUMMARY:Termin %d\r\n", day, hour, day, hour, i
    if (i < series)
      printf "RRULE:FREQ=WEEKLY\r\n"
    printf "END:VEVENT\r\n"
  }
  printf "END:VCALENDAR\r\n"
}' > "$work/calendar.ics"
awk -v n="$contacts" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nachname%d;Vorname%d;;;\r\nFN:Nachname%d, Vorname%d\r\n" \
           "TEL;TYPE=HOME:+49 30 %d\r\nEND:VCARD\r\n", i, i, i, i, i
}' > "$work/contacts.vcf"

# The tools and the program find their state folder by CORVINA_HOME; none
# of them gets a display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export CORVINA_HOME=$pristine
"$pimstore" create "$pristine/pim.sqlite" > /dev/null
if [ "${PLM_WHOLE_ON_PHONE:-0}" = 1 ]; then
  "$phoneimage" create "$pristine/phone" --range 1 "$(( appointments > 0 ? appointments : 1 ))" \
    --capacity "$(( contacts > 1000 ? contacts : 1000 ))"
  # The phone's own texts: a card per file, an appointment per place.
  mkdir -p "$work/cards" "$work/entries"
  awk -v n="$contacts" -v dir="$work/cards" 'BEGIN {
    # Each file is closed once written: a run of 30,000 would pass the
    # limit of open files.
    for (i = 1; i <= n; i++) {
      f = dir "/" i ".vcf"
      printf "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nachname%d;Vorname%d\r\nTEL;HOME:+49 30 %d\r\nEND:VCARD\r\n", \
             i, i, i > f
      close(f)
    }
  }'
  (cd "$work/cards" && ls | sort -n | xargs "$phoneimage" add-card "$pristine/phone" > /dev/null)
  awk -v n="$appointments" -v first="$first_day" -v dir="$work/entries" 'BEGIN {
    for (i = 1; i <= n; i++) {
      day = strftime("%Y%m%d", first + (i % 20) * 86400, 1)
      hour = sprintf("%02d", 8 + i % 10)
      printf "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\nDTSTART:%sT%s0000\r\n" \
             "DTEND:%sT%s4500\r\nDESCRIPTION:Termin %d\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", \
             day, hour, day, hour, i > (f = dir "/" i ".vcs")
      close(f)
    }
  }'
  for ((i = 1; i <= appointments; i++)); do echo "$i"; done |
    xargs -P 4 -I{} "$phoneimage" add-cal "$pristine/phone" {} "$work/entries/{}.vcs"
else
  "$pimstore" import-ics "$pristine/pim.sqlite" "$work/calendar.ics" > /dev/null
  "$pimstore" import-vcf "$pristine/pim.sqlite" "$work/contacts.vcf" > /dev/null
  "$phoneimage" create "$pristine/phone" --range 1 "$phone_calendar" --capacity "$phone_contacts"
fi
settings='HKLM\Software\Orvanta\Corvina 5.0\PLM\Settings'
for value in "SyncTyp 4" "SyncTermine 64" "SyncZeitraum 4" "SyncTageWochenMonate 3" "SyncnaechstenAnzahl 1"; do
  set -- $value
  "$regtool" set "$settings" "$1" REG_DWORD "$2"
done

# Runs `pelmora BOTH` in $CORVINA_HOME; sets real and cpu (ms) and peak (KB).
run_both() {
  local t r u s status
  set +e
  t=$( { TIMEFORMAT='%3R %3U %3S'; time /usr/bin/time -f %M -o "$work/peak" "$pelmora" BOTH >> "$CORVINA_HOME/runs.log" 2>&1; } 2>&1 )
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "pelmora BOTH ended with status $status (see $CORVINA_HOME/runs.log)" >&2
    tail -20 "$CORVINA_HOME/runs.log" >&2
    exit 1
  fi
  read -r r u s <<<"$t"
  real=$(awk -v r="$r" 'BEGIN { printf "%.0f", r * 1000 }')
  cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
  peak=$(tail -1 "$work/peak")
}

# Every file of the state folder but the run's own log files, with its sum.
state_sums() {
  (cd "$CORVINA_HOME" && find phone pim.sqlite -type f -print0 | sort -z | xargs -0 md5sum)
}

best() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
first_real="" first_cpu="" rerun_real="" rerun_cpu="" first_peak="" rerun_peak=""
for ((round = 1; round <= rounds; round++)); do
  export CORVINA_HOME=$work/round
  rm -rf "$CORVINA_HOME"
  cp -a "$pristine" "$CORVINA_HOME"
  run_both
  first_real=$(best "$first_real" "$real") first_cpu=$(best "$first_cpu" "$cpu") first_peak=$(best "$first_peak" "$peak")
  line="round $round: first run ${real} ms (cpu ${cpu} ms, peak ${peak} KB)"
  before=$(state_sums)
  run_both
  rerun_real=$(best "$rerun_real" "$real") rerun_cpu=$(best "$rerun_cpu" "$cpu") rerun_peak=$(best "$rerun_peak" "$peak")
  echo "$line, re-run ${real} ms (cpu ${cpu} ms, peak ${peak} KB)"
  if [ "$(state_sums)" != "$before" ]; then
    echo "the re-run changed the phone or the store" >&2
    exit 1
  fi
done
if [ "${PLM_WHOLE_ON_PHONE:-0}" = 1 ]; then
  echo "contacts $contacts and appointments $appointments on the phone, the store empty; best of $rounds rounds"
else
  echo "contacts $contacts, appointments $appointments ($series series), phone places $phone_contacts contacts and $phone_calendar calendar; best of $rounds rounds"
fi
echo "RESULT first_real_ms $first_real"
echo "RESULT first_cpu_ms $first_cpu"
echo "RESULT rerun_real_ms $rerun_real"
echo "RESULT rerun_cpu_ms $rerun_cpu"
echo "RESULT first_peak_kb $first_peak"
echo "RESULT rerun_peak_kb $rerun_peak"
