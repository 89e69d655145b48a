#!/usr/bin/env python3
"""The files the ring-tone engine must write of a fixture, computed here from
the written rules alone, as the text the tests compare (NAME.expected).

Usage: expected_outputs.py NAME  (NAME.mid beside this script; prints the
text). The test reruns this script when python3 is present and requires the
stored text, so the goldens cannot drift from this computation; to make them
anew: python3 expected_outputs.py NAME > NAME.expected.

Rules. Every track is read as events: a delta (its bytes kept), then a meta
event (FF type length data), an exclusive one (F0 or F7, length, data), a
system one (F1 to F6 with its data bytes) or a channel message, with running
status for channel messages only. A note-on is 9n with a velocity above 0.
Each channel with a note-on in a track is an entry, by track and channel
in order, written as rtTTT.C.mid (track in three decimals, channel in hex):
  - the file: "MThd", length 6, format 0, one track, the source's division;
    "MTrk", the length, the events;
  - the events of other channels are left out, their deltas added to the
    next written event's; every other event is written: before the first
    note-on of the channel (that one included) with delta 0; after it with
    the delta as it was (its very bytes) when nothing was left out before
    it, else the sum; the track's last event (its end) with at least 127
    more ticks than the sum (delta + left out < 127 becomes 127 + delta);
  - a channel message is written with its status on channel 0 and its data,
    running status or not; other events as they were.
A clip of an entry's notes FIRST to LAST is the same file of the entry's
track and channel made of the track's events but its last: the channel's
events count the note-ons from 0 (an event belongs to the note count it
raises, or to the one before it), those before note FIRST are left out, the
others and the events of no channel written as above, up to and including
note-on LAST; then an all-notes-off (delta 239, B0 7B 00) and the track's
end as it was (its delta bytes and body).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The clips each fixture's test writes: (entry, first, last).
CLIPS = {
    "two_channels": [(1, 1, 1), (0, 0, 5), (1, 0, 0)],
    "melody": [(0, 0, 19), (0, 5, 9), (0, 10, 4), (1, 0, 2)],
}

END_DELTA_LIMIT = 127


def read_vlq(data, i):
    value = 0
    for _ in range(4):
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, i
    raise ValueError("variable length too long")


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


class Event:
    def __init__(self, delta, delta_bytes, channel, note_on, body):
        self.delta = delta
        self.delta_bytes = delta_bytes
        self.channel = channel  # None for events of no channel
        self.note_on = note_on
        self.body = body  # what is written after the delta


def read_track(data, i, end):
    events = []
    running = 0
    while i < end:
        start = i
        delta, i = read_vlq(data, i)
        delta_bytes = data[start:i]
        b = data[i]
        if b == 0xFF:
            length, j = read_vlq(data, i + 2)
            body, i = data[i:j + length], j + length
            events.append(Event(delta, delta_bytes, None, False, body))
        elif b in (0xF0, 0xF7):
            length, j = read_vlq(data, i + 1)
            body, i = data[i:j + length], j + length
            events.append(Event(delta, delta_bytes, None, False, body))
        elif b > 0xF0:
            size = {0xF2: 3, 0xF3: 2}.get(b, 1)
            body, i = data[i:i + size], i + size
            events.append(Event(delta, delta_bytes, None, False, body))
        else:
            if b >= 0x80:
                running = b
                i += 1
            size = 1 if 0xC0 <= running <= 0xDF else 2
            payload, i = data[i:i + size], i + size
            note_on = running & 0xF0 == 0x90 and payload[1] > 0
            body = bytes([running & 0xF0]) + payload
            events.append(Event(delta, delta_bytes, running & 0x0F, note_on, body))
    return events


def read_file(path):
    with open(path, "rb") as f:
        data = f.read()
    division = data[12:14]
    count = int.from_bytes(data[10:12], "big")
    i = 8 + int.from_bytes(data[4:8], "big")
    tracks = []
    for _ in range(count):
        length = int.from_bytes(data[i + 4:i + 8], "big")
        tracks.append(read_track(data, i + 8, i + 8 + length))
        i += 8 + length
    return division, tracks


class Writer:
    def __init__(self, channel):
        self.channel = channel
        self.pending = 0
        self.before_first_note = True
        self.out = b""

    def leave_out(self, e):
        self.pending += e.delta

    def write(self, e, last):
        if self.before_first_note:
            delta = b"\x00"
            if e.channel == self.channel and e.note_on:
                self.before_first_note = False
        else:
            if last and self.pending + e.delta < END_DELTA_LIMIT:
                self.pending = END_DELTA_LIMIT
            delta = e.delta_bytes if self.pending == 0 else vlq(self.pending + e.delta)
        self.pending = 0
        self.out += delta + e.body


def channel_track(events, channel):
    w = Writer(channel)
    for k, e in enumerate(events):
        if e.channel is not None and e.channel != channel:
            w.leave_out(e)
        else:
            w.write(e, k + 1 == len(events))
    return w.out


def clip_track(events, channel, first, last):
    w = Writer(channel)
    index = -1
    for e in events[:-1]:
        if e.channel is None:
            w.write(e, False)
        elif e.channel != channel:
            w.leave_out(e)
        else:
            k = index + 1
            if e.note_on:
                index = k
            if k < first:
                w.leave_out(e)
            else:
                w.write(e, False)
        if index == last:
            break
    end = events[-1]
    return w.out + bytes([0x81, 0x6F, 0xB0, 0x7B, 0x00]) + end.delta_bytes + end.body


def smf(division, track):
    return b"MThd" + (6).to_bytes(4, "big") + b"\x00\x00\x00\x01" + division + b"MTrk" + \
        len(track).to_bytes(4, "big") + track


def dump(data):
    """The text of a written file: the header, the track's head, then per
    event its tick, delta bytes and body."""
    lines = [" ".join([data[0:4].hex(), data[4:8].hex(), data[8:10].hex(), data[10:12].hex(), data[12:14].hex()]),
             data[14:18].hex() + " " + data[18:22].hex()]
    i, tick = 22, 0
    while i < len(data):
        start = i
        delta, i = read_vlq(data, i)
        delta_bytes = data[start:i]
        tick += delta
        b = data[i]
        if b == 0xFF:
            length, j = read_vlq(data, i + 2)
            end = j + length
        elif b in (0xF0, 0xF7):
            length, j = read_vlq(data, i + 1)
            end = j + length
        else:
            end = i + (2 if b & 0xF0 in (0xC0, 0xD0) else 3)
        lines.append("%6d | %-11s | %s" % (tick, delta_bytes.hex(" "), data[i:end].hex(" ")))
        i = end
    return "\n".join(lines) + "\n"


def expected(name):
    division, tracks = read_file(os.path.join(HERE, name + ".mid"))
    entries = []
    for number, events in enumerate(tracks):
        for channel in range(16):
            if any(e.channel == channel and e.note_on for e in events):
                entries.append((number, channel))
    out = ""
    for number, channel in entries:
        out += "== rt%03d.%x.mid\n" % (number, channel)
        out += dump(smf(division, channel_track(tracks[number], channel)))
    for entry, first, last in CLIPS[name]:
        number, channel = entries[entry]
        out += "== rtclip.mid: track %d, channel %d, notes %d to %d\n" % (number, channel, first, last)
        out += dump(smf(division, clip_track(tracks[number], channel, first, last)))
    return out


if __name__ == "__main__":
    sys.stdout.write(expected(sys.argv[1]))
