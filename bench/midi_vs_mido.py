#!/usr/bin/env python3
"""The MIDI benchmark beside python3-mido, in one run: makes the 1.36 MB
file (make_midi_bench_file.py), times our read and split (midi_bench, the
fastest of five runs each) and mido reading the same file (the fastest of
three), and prints the figures and ratios. Targets: our read at least 100
times faster than mido's; the split at most twice our read. Exit status 1
when a target is missed.

Usage: bench/midi_vs_mido.py [BUILD_DIR]   (default: build)
Needs a python with mido (Debian's python3-mido); runs itself again under
/usr/bin/python3 when the python it was started with lacks it.
"""
import json
import os
import subprocess
import sys
import time

try:
    import mido
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("python3-mido is not installed")

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    bench = os.path.join(build, "bench", "midi_bench")
    midi_file = os.path.join(build, "bench", "midi_bench.mid")
    if not os.path.exists(midi_file):
        subprocess.run([sys.executable, os.path.join(HERE, "make_midi_bench_file.py"), midi_file], check=True)

    env = dict(os.environ, PLM_MIDI_BENCH_FILE=midi_file)
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_min_time=0.2"], env=env, check=True, capture_output=True, text=True)
    best = {}
    for run in json.loads(out.stdout)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"]
        seconds = run["cpu_time"] / 1e6  # microseconds
        best[name] = min(best.get(name, seconds), seconds)
    ours_read, ours_split = best["BM_Read"], best["BM_Split"]

    mido_read = None
    events = 0
    for _ in range(3):
        start = time.process_time()
        parsed = mido.MidiFile(midi_file)
        took = time.process_time() - start
        mido_read = took if mido_read is None else min(mido_read, took)
        events = sum(len(t) for t in parsed.tracks)

    size = os.path.getsize(midi_file)
    print("file: %s, %d bytes, %d tracks, %d events" % (midi_file, size, len(parsed.tracks), events))
    print("python3-mido %s read: %8.1f ms" % (mido.__version__, mido_read * 1e3))
    print("our read:              %8.3f ms  (%.0f times faster than mido; target at least 100)"
          % (ours_read * 1e3, mido_read / ours_read))
    print("our split in memory:   %8.3f ms  (%.2f times our read; target at most 2)"
          % (ours_split * 1e3, ours_split / ours_read))
    ok = mido_read / ours_read >= 100 and ours_split <= 2 * ours_read
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
