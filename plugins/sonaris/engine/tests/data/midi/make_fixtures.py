#!/usr/bin/env python3
"""Writes the MIDI files the ring-tone tests read, byte by byte.

Run from anywhere: python3 make_fixtures.py  (the files land beside it).
Each track is a list of (delta, bytes) events written as given, so running
status, velocity-0 note-offs and odd deltas stay exactly as a test needs.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The variable-length numbers as the benchmark's file maker writes them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "bench"))
from make_midi_bench_file import vlq  # noqa: E402


def track(events):
    body = b"".join(vlq(delta) + bytes(data) for delta, data in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midi_file(fmt, division, tracks):
    header = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    return header + b"".join(track(t) for t in tracks)


def meta(kind, data):
    return [0xFF, kind] + list(vlq(len(data))) + list(data)


TEMPO_120 = meta(0x51, [0x07, 0xA1, 0x20])
END = [0xFF, 0x2F, 0x00]


def two_channels():
    """Format 1: a conductor track of meta events only; track 1 plays drums on
    channel 9 from the start and a piano on channel 0 after a long rest,
    with running status, velocity-0 note-offs and an end 10 ticks after the
    last note."""
    conductor = [
        (0, meta(0x03, b"Conductor")),
        (0, TEMPO_120),
        (0, meta(0x58, [4, 2, 24, 8])),
        (384, END),
    ]
    band = [
        (0, meta(0x03, b"Band")),
        (0, [0xC0, 0x00]),
        (0, [0x99, 0x24, 0x64]),
        (48, [0x24, 0x00]),
        (48, [0x2A, 0x50]),
        (48, [0x2A, 0x00]),
        (0, [0xB0, 0x07, 0x64]),
        (480, [0x90, 0x3C, 0x50]),
        (0, [0x99, 0x26, 0x60]),
        (96, [0x80, 0x3C, 0x40]),
        (0, [0x89, 0x26, 0x40]),
        (0, [0x90, 0x3E, 0x50]),
        (48, [0x3E, 0x00]),
        (0, meta(0x06, b"end")),
        (10, END),
    ]
    return midi_file(1, 96, [conductor, band])


def melody():
    """Format 0 at 480 ticks a quarter: a tempo, a time signature and a
    system exclusive message, then 30 notes on channel 0 (every third
    note-off a velocity-0 note-on) and a bass note on channel 1 with every
    fifth of them; the tempo changes at note 15. A channel event leaves out
    its status byte when it repeats the one before (running status), as
    writers do."""
    events = [
        (0, TEMPO_120),
        (0, meta(0x58, [4, 2, 24, 8])),
        (0, [0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7]),
    ]
    last = [None]

    def channel(delta, status, *data):
        events.append((delta, ([] if status == last[0] else [status]) + list(data)))
        last[0] = status

    channel(0, 0xC0, 0x49)
    channel(0, 0xC1, 0x20)
    pending = 0
    for i in range(30):
        pitch = 60 + (i * 7) % 12
        if i == 15:
            events.append((pending, meta(0x51, [0x06, 0x1A, 0x80])))
            last[0] = None
            pending = 0
        channel(pending, 0x90, pitch, 0x46)
        if i % 5 == 0:
            channel(0, 0x91, 36 + i % 12, 0x50)
        if i % 3 == 2:
            channel(240, 0x90, pitch, 0x00)
        else:
            channel(240, 0x80, pitch, 0x40)
        if i % 5 == 4:
            channel(0, 0x81, 36 + (i - 4) % 12, 0x40)
        pending = 240
    events.append((pending, END))
    return midi_file(0, 480, [events])


FIXTURES = {
    "two_channels.mid": two_channels,
    "melody.mid": melody,
}

if __name__ == "__main__":
    for name, make in FIXTURES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(make())
