#!/usr/bin/env python3
"""Measures what capture costs, and writes the figures with their commands into BENCHMARKS.md:
a one-minute session worked with xdotool in a window under Xvfb and recorded (--record), its
replay headless, the same replay filmed (--film), and the window's idle CPU and input-to-frame
latency with and without recording.

Usage: bench/capture.py BUILD_DIR      (BUILD_DIR holds desk16; build/ from scripts/run-tests)
Only the standard library, and bench/measure.py's helpers; the programs it drives: Xvfb, xdotool.
"""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import measure  # noqa: E402  (the Xvfb display, the child processes, --stats)

SECTION = "## Capture: recording, replaying, filming"
SESSION_S = 60
RUNS = 21  # timed runs of each replay


def window(display, binary, scale, stats_file, extra):
    stats = open(stats_file, "w")
    child = measure.Child([binary, "--data", str(measure.DATA), "--scale", str(scale), "--stats",
                           *extra], env=display.env, stderr=stats)
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            str(child.proc.pid), "--name", "^Desk16$"], env=display.env,
                           capture_output=True, text=True, timeout=30, check=True)
    child.window = found.stdout.split()[0]
    return child


def session(display, binary, scratch, extra, name, seconds=None, rounds=None):
    """Works the window with the tour of bench/measure.py for `seconds` (or `rounds` rounds) and
    returns what --stats said and how long it ran."""
    child = window(display, binary, 1, scratch / f"{name}.stats", extra)
    time.sleep(0.5)
    start, done = time.monotonic(), 0
    while (seconds is not None and time.monotonic() - start < seconds) or \
          (rounds is not None and done < rounds):
        display.xdotool(*measure.tour_commands(child.window, 1))
        done += 1
    child.stop()
    stats = measure.read_stats(scratch / f"{name}.stats")
    stats["length"] = stats.get("seconds", time.monotonic() - start)
    return stats


def idle(display, binary, scratch, extra, name, seconds=10):
    child = window(display, binary, 1, scratch / f"{name}.stats", extra)
    time.sleep(1)
    before, start = measure.cpu_ns(child.proc.pid), time.monotonic()
    time.sleep(seconds)
    used, wall = measure.cpu_ns(child.proc.pid) - before, time.monotonic() - start
    child.stop()
    return 100 * used / 1e9 / wall


def timed_in_turns(argvs, runs=RUNS, cwd=None):
    """The median wall time of each command, the commands taking turns after one run each that
    is not counted, so that neither a cold start nor a change of load falls on one of them."""
    times = [[] for _ in argvs]
    for turn in range(runs + 1):
        for argv, kept in zip(argvs, times):
            start = time.monotonic()
            subprocess.run(argv, check=True, cwd=cwd, stdout=subprocess.DEVNULL)
            if turn > 0:
                kept.append(time.monotonic() - start)
    return [measure.median(kept) for kept in times]


def main():
    build = Path(sys.argv[1]).resolve()
    binary = str(build / "desk16")
    with tempfile.TemporaryDirectory() as tmp:
        scratch = Path(tmp)
        recording = scratch / "minute.script"
        with measure.Display() as display:
            recorded = session(display, binary, scratch, ["--record", str(recording)], "minute",
                               seconds=SESSION_S)
            plain_idle = idle(display, binary, scratch, [], "idle-plain")
            recording_idle = idle(display, binary, scratch, ["--record", str(scratch / "i.script")],
                                  "idle-recording")
            plain = session(display, binary, scratch, [], "latency-plain", rounds=12)
            with_recording = session(display, binary, scratch,
                                     ["--record", str(scratch / "l.script")], "latency-recording",
                                     rounds=12)
        replay = [binary, "--headless", "--data", str(measure.DATA), str(recording)]
        film = scratch / "minute.gif"
        every = scratch / "minute-every.gif"
        replay_s, filmed_s, every_s = timed_in_turns(
            [replay, replay[:2] + ["--film", str(film)] + replay[2:],
             replay[:2] + ["--film", str(every), "--film-every-picture"] + replay[2:]], cwd=scratch)
        lines = recording.read_text().count("\n")
        figures = {
            "length": recorded["length"], "lines": lines, "bytes": recording.stat().st_size,
            "replay_s": replay_s, "filmed_s": filmed_s, "film_bytes": film.stat().st_size,
            "every_s": every_s, "every_bytes": every.stat().st_size,
            "idle_plain": plain_idle, "idle_recording": recording_idle,
            "p99_plain": plain["p99"], "p99_recording": with_recording["p99"],
            "inputs_plain": plain["inputs"], "inputs_recording": with_recording["inputs"],
            "session_p99": recorded["p99"],
        }
    report(figures)


def report(f):
    share = 100 * f["replay_s"] / f["length"]
    overhead = 100 * (f["filmed_s"] / f["replay_s"] - 1)
    every = 100 * (f["every_s"] / f["replay_s"] - 1)
    rows = [
        SECTION, "",
        f"Measured by `bench/capture.py build` on {measure.machine()}. The session is bench/"
        "measure.py's tour (pointer moves, Run, typing with Backspace, Enter, two clock clicks) "
        f"worked over and over with xdotool in a window under Xvfb for {f['length']:.0f} s.", "",
        "| what | figure | target | |", "|---|---|---|---|",
        f"| the recording of the session | {f['lines']} lines, {f['bytes']} bytes | | |",
        "| its replay, `desk16 --headless --data data minute.script` "
        f"(median of {RUNS}, the three replays in turn) | {1000 * f['replay_s']:.1f} ms, "
        f"{share:.2f} % of the session | under 1 % | "
        f"{measure.verdict(share, 1)} |",
        f"| the replay filmed, `--film minute.gif` | {f['film_bytes'] / 1024:.0f} KB | "
        f"at most 200 KB | {measure.verdict(f['film_bytes'] / 1024, 200)} |",
        f"| filming's cost: the filmed replay (median of {RUNS}, {1000 * f['filmed_s']:.1f} ms) "
        f"against the plain one | {overhead:+.1f} % | at most 25 % | "
        f"{measure.verdict(max(overhead, 0.01), 25)} |",
        f"| the same with `--film-every-picture` (median of {RUNS}, {1000 * f['every_s']:.1f} ms; "
        f"{f['every_bytes'] / 1024:.0f} KB) against the plain one | {every:+.1f} % | at most 25 % "
        f"| {measure.verdict(max(every, 0.01), 25)} |",
        f"| idle CPU, the window untouched for 10 s | {f['idle_plain']:.3f} % of one core; "
        f"recording: {f['idle_recording']:.3f} % | nothing measurable added | |",
        f"| input to presented frame, 12 rounds of the tour | p99 {f['p99_plain']:.1f} ms over "
        f"{f['inputs_plain']:.0f} inputs; recording: p99 {f['p99_recording']:.1f} ms over "
        f"{f['inputs_recording']:.0f} inputs | nothing measurable added | |",
        "",
        "- The replay answers the same polls as the window did, one virtual millisecond each, "
        "without resting, so it takes what the desktop's own work takes; the window spent most "
        "of the minute resting between inputs.",
        f"- Filming adds {1000 * (f['filmed_s'] - f['replay_s']):.0f} ms to the minute. The "
        "frames are GIF-encoded by Desk16's own LZW (giflib's bytes, without its hash table) on "
        "up to four threads of the film's while the replay goes on; what stays on the desktop's "
        "thread is, at each poll whose picture may have changed, a comparison of the rows video "
        "memory marks as changed, the changed box composed and compared with the film's last "
        "picture, and a copy of each frame for the threads.",
        "- Idle CPU is the CPU time of all desk16's threads (from /proc/PID/task/*/schedstat) "
        "over 10 s after the first second; latency is what `--stats` reports. A recording adds "
        "a few comparisons at each poll and one write per poll that took input.",
        "",
    ]
    text = "\n".join(rows)
    path = measure.ROOT / "BENCHMARKS.md"
    old = path.read_text()
    start = old.find(SECTION)
    if start < 0:
        new = old.rstrip("\n") + "\n\n" + text
    else:
        following = old.find("\n## ", start + len(SECTION))
        new = old[:start] + text + (old[following + 1:] if following >= 0 else "")
    path.write_text(new)
    print(text)


if __name__ == "__main__":
    try:
        main()
    finally:
        measure.Child.stop_all()
