#!/usr/bin/env python3
"""Writes the MIDI file of the MIDI benchmark: format 1, 16 tracks of
20,000 events each (320,000 in all), about 1.36 MB. Track n plays channel n
(channel 9 drums): notes (a third of the note-offs velocity-0 note-ons
under running status), controllers, program changes and pitch bends; track
0 also holds the tempo and time signature. The same bytes on every run and
machine.

Usage: make_midi_bench_file.py OUT.mid
"""
import struct
import sys

TRACKS = 16
EVENTS_PER_TRACK = 20000


class Numbers:
    """A small linear congruential generator: the same numbers everywhere."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track(number):
    rnd = Numbers(number + 1)
    ch = number
    body = bytearray()
    count = 0
    last_status = None

    def add(delta, status, data):
        nonlocal count, last_status
        body.extend(vlq(delta))
        if status < 0xF0 and status == last_status:
            pass  # running status
        else:
            body.append(status)
        if status < 0xF0:
            last_status = status
        elif status in (0xF0, 0xF7, 0xFF):
            last_status = None
        body.extend(data)
        count += 1

    def delta():
        # Some more deltas in two bytes than in one.
        return rnd.next(128) if rnd.next(100) < 45 else 128 + rnd.next(600)

    name = ("Track %d" % number).encode()
    add(0, 0xFF, bytes([0x03, len(name)]) + name)
    if number == 0:
        add(0, 0xFF, bytes([0x51, 3, 0x07, 0xA1, 0x20]))
        add(0, 0xFF, bytes([0x58, 4, 4, 2, 24, 8]))
    add(0, 0xC0 | ch, bytes([rnd.next(128)]))
    while count < EVENTS_PER_TRACK - 1:
        kind = rnd.next(16)
        if kind < 12:
            key = 36 + rnd.next(48)
            add(delta(), 0x90 | ch, bytes([key, 1 + rnd.next(126)]))
            if count < EVENTS_PER_TRACK - 1:
                if rnd.next(3) == 0:
                    add(delta(), 0x90 | ch, bytes([key, 0]))
                else:
                    add(delta(), 0x80 | ch, bytes([key, 64]))
        elif kind < 14:
            add(delta(), 0xB0 | ch, bytes([rnd.next(120), rnd.next(128)]))
        elif kind == 14:
            add(delta(), 0xE0 | ch, bytes([rnd.next(128), rnd.next(128)]))
        else:
            add(delta(), 0xC0 | ch, bytes([rnd.next(128)]))
    add(0, 0xFF, bytes([0x2F, 0]))
    assert count == EVENTS_PER_TRACK
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def main():
    data = b"MThd" + struct.pack(">IHHH", 6, 1, TRACKS, 480)
    data += b"".join(track(n) for n in range(TRACKS))
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
