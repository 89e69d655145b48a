#!/usr/bin/env python3
"""Reads the files the ring-tone engine wrote with mido and checks that
they hold the same notes at the same times as their source.

Usage: mido_check.py MANIFEST, one written file a line:
    written.mid source.mid TRACK CHANNEL           (a channel file)
    written.mid source.mid TRACK CHANNEL FIRST LAST (a clip)
A channel file holds the source track's notes of that channel, the first
note-on at tick 0 and the rest at their distance from it; a clip the
channel's note events from the one after note FIRST - 1 up to note-on LAST
(notes counted from 0 among note-ons with a velocity), those before its
first note-on at tick 0. Written files are format 0 with one track, every
channel event on channel 0. Prints one line a file; exit status 1 when any
differs.
"""
import sys

import mido


def notes(track, channel):
    """(tick, on/off, note, velocity) of the channel's note events."""
    tick = 0
    out = []
    for msg in track:
        tick += msg.time
        if msg.type in ("note_on", "note_off") and msg.channel == channel:
            on = msg.type == "note_on" and msg.velocity > 0
            out.append((tick, "on" if on else "off", msg.note, msg.velocity))
    return out


def expected(source_notes, first=None, last=None):
    kept = []
    index = -1
    for event in source_notes:
        k = index + 1
        if event[1] == "on":
            index = k
        if first is None or k >= first:
            kept.append(event)
        if last is not None and index == last:
            break
    start = next((e[0] for e in kept if e[1] == "on"), 0)
    return [(max(0, e[0] - start),) + e[1:] for e in kept]


def check(line):
    parts = line.split()
    written, source = parts[0], parts[1]
    track, channel = int(parts[2]), int(parts[3])
    first, last = (int(parts[4]), int(parts[5])) if len(parts) == 6 else (None, None)
    src = mido.MidiFile(source)
    out = mido.MidiFile(written)
    problems = []
    if out.type != 0 or len(out.tracks) != 1:
        problems.append("type %d with %d tracks" % (out.type, len(out.tracks)))
    if out.ticks_per_beat != src.ticks_per_beat:
        problems.append("ticks per beat %d, source %d" % (out.ticks_per_beat, src.ticks_per_beat))
    want = expected(notes(src.tracks[track], channel), first, last)
    got = notes(out.tracks[0], 0)
    if got != want:
        problems.append("notes differ:\n  want %s\n  got  %s" % (want, got))
    if not want:
        # A clip of no notes is fine; anything else must hold notes.
        if first is None or first <= last:
            problems.append("no notes")
    return problems


def main():
    failed = False
    with open(sys.argv[1]) as manifest:
        for line in manifest:
            if not line.strip():
                continue
            problems = check(line)
            name = line.split()[0]
            if problems:
                failed = True
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                print("ok %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
