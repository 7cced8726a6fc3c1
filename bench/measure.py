#!/usr/bin/env python3
"""Measures desk16 on this machine and writes the figures, with the commands that reproduce
them, into BENCHMARKS.md: the CPU of every state and input latency in a window under Xvfb
(from --stats, and from outside with the latency probe, xterm beside it), start-up time, peak
memory, instructions counted by callgrind, a headless mixture of inputs, and the Google
Benchmark figures.

Usage: bench/measure.py [--report-only] BUILD_DIR   (bench/run builds BUILD_DIR and calls this)
Environment: DESK16_BASELINE=PATH also runs the headless mixture with that desk16 program, for
the speed-up; DESK16_STATE_SECONDS (default 60) is how long each state's CPU is measured.
Only the standard library; the programs it drives: Xvfb, xdotool, xterm, valgrind,
callgrind_annotate.
"""

import json
import os
import platform
import random
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
SECTION = "## The window, the headless program and the drawing primitives"


class Child:
    """A process of ours: waited for with its resource use, killed if the script ends first."""

    running = []

    def __init__(self, argv, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                 **kwargs):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                     stderr=stderr, **kwargs)
        self.status = None
        self.usage = None
        Child.running.append(self)

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, raw, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid == self.proc.pid:
                self.status = os.waitstatus_to_exitcode(raw)
                self.usage = usage
                self.proc.returncode = self.status
                Child.running.remove(self)
                break
            if time.monotonic() > deadline:
                raise TimeoutError(f"{self.proc.args[0]} still running after {timeout} s")
            time.sleep(0.005)
        return self.status

    def stop(self, sig=signal.SIGTERM, timeout=10):
        if self.status is None:
            self.proc.send_signal(sig)
            try:
                self.wait(timeout)
            except TimeoutError:
                self.proc.kill()
                self.wait(10)
        return self.status

    @classmethod
    def stop_all(cls):
        for child in list(cls.running):
            child.stop(signal.SIGKILL)


def median(values):
    return statistics.median(values) if values else float("nan")


class Display:
    """Xvfb on a free display number, for the window measurements; large enough for a window at
    scale 3 (1920x1440) to lie whole on the screen."""

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.server = Child(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2048x1536x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd])
        os.close(write_fd)
        with os.fdopen(read_fd) as reported:
            number = reported.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            self.env.pop(name, None)
        self.xdotool("mousemove", "2047", "1535")
        return self

    def __exit__(self, *_):
        self.server.stop()

    def xdotool(self, *args, timeout=60):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=timeout,
                       stdout=subprocess.DEVNULL)

    def window(self, binary, scale, stats_file):
        """Starts desk16 in a window with --stats and waits for the window to be mapped."""
        stats = open(stats_file, "w")
        child = Child([binary, "--data", str(DATA), "--scale", str(scale), "--stats"],
                      env=self.env, stderr=stats)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(child.proc.pid), "--name", "^Desk16$"], env=self.env,
                               capture_output=True, text=True, timeout=30, check=True)
        child.window = found.stdout.split()[0]
        return child

    def corner(self, window):
        """Where the window's top left corner lies on the screen."""
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                               capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["X"]), int(values["Y"])


def read_stats(path):
    text = Path(path).read_text()
    figures = {}
    patterns = {
        "seconds": r"stats: ([\d.]+) s", "frames": r"frames presented: (\d+)",
        "first_ms": r"the first ([\d.]+) ms", "polls": r"polls: (\d+)",
        "cpu_percent": r"host CPU: [\d.]+ s, ([\d.]+) %", "p50": r"p50 ([\d.]+) ms",
        "p99": r"p99 ([\d.]+) ms", "max": r"max ([\d.]+) ms", "inputs": r"over (\d+) inputs",
        "rests": r"rests: (\d+)", "to_clock": r"(\d+) to the clock's half second",
        "rests_waiting": r"(\d+) with a pointer input waiting",
        "pixels_sent": r"window pixels sent: (\d+)", "sent_per_frame": r"sent: \d+, (\d+) a frame",
        "whole_frames": r"whole-window frames: (\d+)",
        "largest_frame": r"the largest other frame: (\d+)",
    }
    for name, pattern in patterns.items():
        found = re.search(pattern, text)
        if found:
            figures[name] = float(found.group(1))
    figures["text"] = text
    return figures


def cpu_ns(pid):
    """The CPU time of every thread of the process so far, in nanoseconds (from schedstat)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        total += int((task / "schedstat").read_text().split()[0])
    return total


def vm_hwm(pid):
    """The process's peak resident size so far, in kB. (Its ru_maxrss would also count the
    measuring script, which it was forked from.)"""
    found = re.search(r"VmHWM:\s+(\d+) kB", Path(f"/proc/{pid}/status").read_text())
    return int(found.group(1))


def peak_memory(tool, argv, **kwargs):
    """The peak resident size (kB) of a run to its end, started from the small
    desk16_peak_memory so that nothing of this script's size is counted."""
    done = subprocess.run([tool, *argv], capture_output=True, text=True, check=True, **kwargs)
    return int(re.search(r"peak (\d+) kB", done.stderr).group(1))


def tour_commands(window, scale):
    """One round of a person's use: pointer moves, Run, typing, Backspace, Enter, the clock."""
    def at(x, y):
        return [str(scale * x + scale - 1), str(scale * y + scale - 1)]
    commands = []
    for x, y in [(100, 100), (300, 150), (500, 300), (320, 240), (60, 400), (20, 467)]:
        commands += ["mousemove", "--window", window, *at(x, y), "sleep", "0.06"]
    commands += ["click", "1", "sleep", "0.1", "type", "--delay", "60", "notepad",
                 "sleep", "0.06", "key", "--delay", "60", "BackSpace", "BackSpace", "Return",
                 "sleep", "0.1"]
    for _ in range(2):
        commands += ["mousemove", "--window", window, *at(580, 467), "sleep", "0.06",
                     "click", "1", "sleep", "0.1"]
    return commands


def measure_latency(display, binary, scratch, scale, rounds=8):
    child = display.window(binary, scale, scratch / f"latency{scale}.stats")
    time.sleep(0.5)
    for _ in range(rounds):
        display.xdotool(*tour_commands(child.window, scale))
    child.stop()
    return read_stats(scratch / f"latency{scale}.stats")


def measure_window_start(display, binary, scratch, runs=10):
    firsts = []
    for run in range(runs):
        child = display.window(binary, 2, scratch / f"start{run}.stats")
        time.sleep(0.3)
        child.stop()
        firsts.append(read_stats(scratch / f"start{run}.stats")["first_ms"])
    return {"first_ms": median(firsts)}


# Each state of the desktop, how to reach it from the one before and how to leave it: xdotool
# commands with the window's pixel for a desktop pixel filled in. A button is held from its
# press to its release; Run and Shutdown are left by releasing off them, so that nothing runs.
STATES = [
    ("idle, the desktop untouched", [], []),
    ("Run held", [("mousemove", 20, 467), ("mousedown", "1")],
     [("mousemove", 400, 300), ("mouseup", "1")]),
    ("Programs held", [("mousemove", 100, 467), ("mousedown", "1")], [("mouseup", "1")]),
    ("Shutdown held", [("mousemove", 300, 467), ("mousedown", "1")],
     [("mousemove", 400, 300), ("mouseup", "1")]),
    ("the clock held", [("mousemove", 580, 467), ("mousedown", "1")], [("mouseup", "1")]),
    ("Control Panel held", [("mousemove", 200, 467), ("mousedown", "1")], [("mouseup", "1")]),
    ("the Control Panel window shown", [("mousemove", 400, 300)], []),
    ("the Run field waiting for a key", [("mousemove", 20, 467), ("click", "1")],
     [("key", "Escape")]),
]


def state_commands(window, scale, steps):
    commands = []
    for step in steps:
        if step[0] == "mousemove":
            commands += ["mousemove", "--window", window, str(scale * step[1] + scale // 2),
                         str(scale * step[2] + scale // 2)]
        else:
            commands += list(step)
        commands += ["sleep", "0.1"]
    return commands


def measure_idle(display, binary, scratch, scale, seconds):
    """The CPU of the untouched desktop at `scale`, over `seconds` of wall time."""
    child = display.window(binary, scale, scratch / f"idle{scale}.stats")
    time.sleep(1)
    before, start = cpu_ns(child.proc.pid), time.monotonic()
    time.sleep(seconds)
    used, wall = cpu_ns(child.proc.pid) - before, time.monotonic() - start
    child.stop()
    return {"percent": 100 * used / 1e9 / wall, "wall": wall}


def measure_states(display, binary, scratch, seconds):
    """The CPU of the program in each state, over `seconds` of wall time each."""
    scale = 2
    child = display.window(binary, scale, scratch / "states.stats")
    time.sleep(1)
    states = []
    for name, enter, leave in STATES:
        if enter:
            display.xdotool(*state_commands(child.window, scale, enter))
        time.sleep(1)
        before, start = cpu_ns(child.proc.pid), time.monotonic()
        time.sleep(seconds)
        used, wall = cpu_ns(child.proc.pid) - before, time.monotonic() - start
        states.append({"name": name, "percent": 100 * used / 1e9 / wall, "wall": wall})
        if leave:
            display.xdotool(*state_commands(child.window, scale, leave))
    peak_kb = vm_hwm(child.proc.pid)
    child.stop()
    return {"states": states, "stats": read_stats(scratch / "states.stats"), "rss_kb": peak_kb}


def run_probe(display, probe, args):
    """The probe's latencies by input name, in ms (None for an input that showed nothing)."""
    done = subprocess.run([probe, *args], env=display.env, capture_output=True, text=True,
                          timeout=900, check=True)
    results = {}
    for line in done.stdout.splitlines():
        name, value = line.split()
        results.setdefault(name, []).append(None if value == "timeout" else float(value))
    return results


def measure_probe(display, build, scratch, scale, trials=60, control_panel_runs=20):
    """Every input of the probe at one scale; Control Panel's press on fresh desktops, since its
    window stays once drawn."""
    binary, probe = str(build / "desk16"), str(build / "bench" / "desk16_latency_probe")
    child = display.window(binary, scale, scratch / f"probe{scale}.stats")
    x, y = display.corner(child.window)
    time.sleep(0.5)
    results = run_probe(display, probe, ["desk16", str(x), str(y), str(scale), str(trials)])
    child.stop()
    stats = read_stats(scratch / f"probe{scale}.stats")
    panel_stats = None
    for run in range(control_panel_runs):
        child = display.window(binary, scale, scratch / f"probe{scale}-cp{run}.stats")
        x, y = display.corner(child.window)
        time.sleep(0.3)
        for name, values in run_probe(display, probe, ["control-panel", str(x), str(y),
                                                       str(scale)]).items():
            results.setdefault(name, []).extend(values)
        child.stop()
        if panel_stats is None:
            panel_stats = read_stats(scratch / f"probe{scale}-cp{run}.stats")
    return {"inputs": results, "stats": stats, "panel_stats": panel_stats}


def measure_xterm(display, build, trials=60):
    """A key typed into xterm, which echoes it through its terminal, in the same X server."""
    probe = str(build / "bench" / "desk16_latency_probe")
    child = Child(["xterm", "-fn", "fixed", "-geometry", "80x24+0+0", "-e", "sh", "-c",
                   "stty erase '^?' echoe; exec cat"], env=display.env)
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            str(child.proc.pid)], env=display.env, capture_output=True, text=True,
                           timeout=30, check=True)
    x, y = display.corner(found.stdout.split()[0])
    time.sleep(0.5)
    results = run_probe(display, probe, ["xterm", str(x), str(y), str(trials)])
    child.stop()
    return results


def latency_summary(values):
    shown = [v for v in values if v is not None]
    return {"n": len(values), "timeouts": len(values) - len(shown),
            "p50": percentile(shown, 50), "p99": percentile(shown, 99),
            "max": max(shown) if shown else float("nan")}


def percentile(values, p):
    """Nearest rank, as --stats takes it."""
    if not values:
        return float("nan")
    ordered = sorted(values)
    rank = max(1, min(len(ordered), -(-p * len(ordered) // 100)))
    return ordered[int(rank) - 1]


def mixture_script(lines=10000, seed=12):
    """A headless script of `lines` lines mixing a person's inputs: pointer moves, Run opened,
    a name typed and entered, Control Panel held, clock clicks, keys on the desktop."""
    rnd = random.Random(seed)
    out = ["wait 10"]
    while len(out) < lines:
        kind = rnd.randrange(5)
        if kind == 0:
            out += [f"move {rnd.randrange(640)} {rnd.randrange(455)}", "wait 5"]
        elif kind == 1:
            out += ["click 20 467", "wait 30", "type notepad", "key enter", "wait 20"]
        elif kind == 2:
            out += ["move 200 467", "press left", f"wait {rnd.randrange(10, 60)}",
                    "release left", "wait 10"]
        elif kind == 3:
            out += ["click 580 467", "wait 10"]
        else:
            out += ["key a", "wait 5"]
    return "\n".join(out[:lines]) + "\n"


def instructions(argv, scratch, name):
    out = scratch / f"{name}.callgrind"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *argv],
                   cwd=scratch, check=True, capture_output=True)
    for line in out.read_text().splitlines():
        if line.startswith("summary:") or line.startswith("totals:"):
            return int(line.split()[1])
    raise RuntimeError("callgrind wrote no totals")


def measure_mixture(binary, baseline, scratch, runs=5):
    """Wall time and processor time (user and system, from wait4) of the mixture, median of
    `runs`, with the runs of the two programs taking turns; and the instructions of one run."""
    script = scratch / "mixture.script"
    script.write_text(mixture_script())
    # The film's cost beside the plain run, in the same turns: by default, and every picture.
    films = [("filmed", ["--film", str(scratch / "mixture.gif")]),
             ("filmed_every", ["--film", str(scratch / "mixture-every.gif"),
                               "--film-every-picture"])]
    programs = [("now", binary, [])] + [(label, binary, extra) for label, extra in films] + \
        ([("baseline", baseline, [])] if baseline else [])
    times = {label: ([], []) for label, _, _ in programs}
    for _ in range(runs):
        for label, program, extra in programs:
            child = Child([program, "--headless", "--data", str(DATA), *extra, str(script)],
                          cwd=scratch)
            child.wait(120)
            times[label][0].append(1000 * (time.monotonic() - child.started))
            times[label][1].append(1000 * (child.usage.ru_utime + child.usage.ru_stime))
    figures = {}
    for label, program, extra in programs:
        argv = [program, "--headless", "--data", str(DATA), str(script)]
        figures[label] = {"ms": median(times[label][0]), "cpu_ms": median(times[label][1])}
        if not extra:
            figures[label]["instructions"] = instructions(argv, scratch, label)
    for label, extra in films:
        figures[label]["bytes"] = Path(extra[1]).stat().st_size
    return figures


def measure_million(binary, baseline, peak_tool, scratch, mixture_ms):
    """Peak resident size and wall time of one run of the 1,000,000-line mixture, for this
    program and the baseline, and the time per line beside the 10,000-line mixture's."""
    script = scratch / "million.script"
    script.write_text(mixture_script(lines=1_000_000))
    programs = [("now", binary)] + ([("baseline", baseline)] if baseline else [])
    figures = {"mixture_us_per_line": 1000 * mixture_ms / 10_000}
    for label, program in programs:
        argv = [program, "--headless", "--data", str(DATA), str(script)]
        started = time.monotonic()
        rss_kb = peak_memory(peak_tool, argv, cwd=scratch)
        figures[label] = {"rss_kb": rss_kb, "ms": 1000 * (time.monotonic() - started)}
    return figures


def million_row(figures):
    million = figures["million"]
    now = million["now"]
    text = (f"{now['rss_kb'] / 1024:.1f} MB; {now['ms'] / 1000:.1f} s, "
            f"{now['ms']:.0f} ns a line (the 10,000-line mixture: "
            f"{1000 * million['mixture_us_per_line']:.0f} ns a line)")
    if "baseline" in million:
        before = million["baseline"]
        text += (f"; baseline {before['rss_kb'] / 1024:.1f} MB, {before['ms'] / 1000:.1f} s")
    return (f"| peak resident size, headless, the 1,000,000-line mixture run to its end | {text} "
            f"| at most 16 MB | {verdict(now['rss_kb'] / 1024, 16)} |")


def run_timed(argv, runs=10, **kwargs):
    """Median wall time (ms) from start to exit."""
    times = []
    for _ in range(runs):
        child = Child(argv, **kwargs)
        child.wait(60)
        times.append(1000 * (time.monotonic() - child.started))
    return {"ms": median(times)}


# The functions whose inclusive counts the instruction rows are made of, by their names as
# callgrind_annotate writes them, up to the argument list. Overloads of one name are all taken
# (none of them calls another).
CALLGRIND_FUNCTIONS = {
    "desktop": "DrawDesktop(",  # shell/desktop.cpp
    "host_polls": "host::HeadlessHost::Poll(",  # host/script/headless_host.cpp
    "png": "host::WriteIndexedPng(",  # host/shots/png.cpp
    "restore": "RestoreRect(",  # gfx/screen.cpp
}
# The screen services that write pixels (gfx/screen.cpp), by the names desk16_pixel_count
# gives them.
DRAWING_SERVICES = ["PlotPixel", "DrawLine", "FillBox", "RestoreRect", "SaveRect", "PrintText"]
# Services defined inline in gfx/screen.h: their instructions are inside their callers' counts,
# so they are left out of the drawing figure, and the pixels they write out of its divisor.
INLINE_SERVICES = ["PlotPixel"]


def inclusive_counts(annotated):
    """Every function's whole inclusive count from `callgrind_annotate --inclusive=yes
    --auto=no`, as (signature, count). A function's whole count is the one line that names its
    object in brackets, under whatever file its first instruction came from (with TheMachine()
    inline, often a header's); the lines without an object are the parts of a function that
    came from other files, already inside its whole count, and are left out."""
    counts = []
    for line in annotated.splitlines():
        found = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+[^:]+:(.+) \[/[^\]]+\]$", line)
        if found:
            counts.append((found.group(2), int(found.group(1).replace(",", ""))))
    return counts


def function_count(counts, name, required=True):
    """The inclusive count of the function `name...`, every overload of it. The compiler's
    clones of a part of it (`[clone .cold]`) are inside the function's own count. A signature
    listed whole twice would be counted twice (or is two functions of one name), and stops the
    measuring instead."""
    matched = [(signature, count) for signature, count in counts
               if signature.startswith(name) and "[clone " not in signature]
    signatures = [signature for signature, _ in matched]
    for signature in signatures:
        if signatures.count(signature) > 1:
            raise RuntimeError(f"callgrind_annotate lists {signature} whole twice")
    if not matched and required:
        raise RuntimeError(f"callgrind_annotate lists no {name}...) of its own (inlined?)")
    return sum(count for _, count in matched)


def callgrind(binary, pixel_count, scratch):
    script = scratch / "shoot-once.script"
    script.write_text("shot start.png\n")
    out = scratch / "callgrind.out"
    out.unlink(missing_ok=True)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", binary,
                    "--headless", "--data", str(DATA), str(script)], cwd=scratch, check=True,
                   capture_output=True)
    # Without the annotated sources: their lines carry counts too, and are no function's own.
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--auto=no",
                                "--threshold=100", str(out)], capture_output=True, text=True,
                               check=True).stdout
    counts = inclusive_counts(annotated)
    total = int(re.search(r"([\d,]+) \(100.0%\)\s+PROGRAM TOTALS", annotated).group(1)
                .replace(",", ""))
    figures = {name: function_count(counts, signature)
               for name, signature in CALLGRIND_FUNCTIONS.items()}
    counted = subprocess.run([pixel_count, str(DATA)], capture_output=True, text=True,
                             check=True).stdout
    calls = {found.group(1): int(found.group(2))
             for found in re.finditer(r"^(\w+)(?: \(\w+\))?\t(\d+)\t\d+$", counted, re.M)}
    # A service that was called must have a count of its own: one inlined into its callers
    # would be left out of the drawing without a word.
    figures["drawing"] = sum(function_count(counts, name + "(", required=calls.get(name, 1) > 0)
                             for name in DRAWING_SERVICES if name not in INLINE_SERVICES)
    pixels = {found.group(1): int(found.group(2))
              for found in re.finditer(r"^(\w+)(?: \(\w+\))?\t\d+\t(\d+)$", counted, re.M)}
    figures["inline_pixels"] = sum(pixels.get(name, 0) for name in INLINE_SERVICES)
    figures["written"] = (int(re.search(r"written\t(\d+)", counted).group(1))
                          - figures["inline_pixels"])
    figures["restore_pixels"] = int(re.search(r"RestoreRect\t\d+\t(\d+)", counted).group(1))
    figures["total"] = total
    figures["counts"] = counted
    return figures


def google_benchmark(bench):
    found = subprocess.run([bench, "--benchmark_format=json"], capture_output=True, text=True,
                           check=True).stdout
    return json.loads(found)["benchmarks"]


def verdict(value, target, lower_is_better=True):
    met = value <= target if lower_is_better else value >= target
    if not met:
        return "missed"
    ratio = target / value if value > 0 else float("inf")
    return "met" if ratio < 1.5 else f"met, {ratio:.0f}x under" if ratio >= 2 else \
        f"met, {ratio:.1f}x under"


def rate(value):
    for unit, size in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if value >= size:
            return f"{value / size:.2f} {unit}"
    return f"{value:.0f} "


def benchmark_rows(results):
    rows = []
    for entry in results:
        name = entry["name"].replace("/min_time:1.000", "")
        if entry.get("aggregate_name") == "BigO":
            rows.append(f"| {name.removesuffix('_BigO')}, fitted | "
                        f"{entry['real_coefficient']:.0f} {entry['time_unit']} x N | |")
            continue
        if entry.get("aggregate_name") == "RMS":
            rows[-1] = rows[-1].removesuffix(" |") + f"RMS error {100 * entry['rms']:.0f} % |"
            continue
        pixels = entry.get("pixels")
        items = entry.get("items_per_second")
        speed = (f"{rate(pixels)}pixels/s" if pixels else f"{rate(items)}lines/s" if items
                 else "")
        label = f" ({entry['label']})" if entry.get("label") else ""
        rows.append(f"| {name}{label} | {entry['real_time']:.3g} {entry['time_unit']} "
                    f"| {speed} |")
    return rows


def machine():
    model = ""
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    xvfb = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "xvfb"], capture_output=True,
                          text=True).stdout
    return f"{model}, {os.cpu_count()} cores, Linux {platform.release()}, Xvfb {xvfb}"


def write_section(text):
    path = ROOT / "BENCHMARKS.md"
    old = path.read_text() if path.exists() else "# Benchmarks\n"
    start = old.find(SECTION)
    if start < 0:
        new = old.rstrip("\n") + "\n\n" + text
    else:
        following = old.find("\n## ", start + len(SECTION))
        new = old[:start] + text + ("\n" + old[following + 1:] if following >= 0 else "")
    path.write_text(new)


def loads_sdl_at_start(binary):
    """True when the program names libSDL2 among the libraries loaded at its start."""
    dynamic = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True).stdout
    return "libSDL2" in dynamic


PROBE_INPUTS = [
    ("move", "pointer moved over the background"),
    ("run-key", "key in the Run field (a letter, then Backspace)"),
    ("run-open", "Run clicked (press and release together): its dialog shown"),
    ("clock-quick", "quick click on the clock (press and release together)"),
    ("clock-slow", "slow click on the clock (held 20 ms), from the release"),
    ("control-panel", "Control Panel pressed: its window shown (a fresh desktop each time)"),
]
PROBE_TARGETS = {1: 2.0, 3: 5.0}


def ms_figures(summary):
    text = (f"p50 {summary['p50']:.2f} ms, p99 {summary['p99']:.2f} ms, max "
            f"{summary['max']:.2f} ms")
    if summary["timeouts"]:
        text += f"; {summary['timeouts']} showed nothing within 1 s"
    return text


def probe_rows(figures):
    rows = []
    xterm = latency_summary(figures["xterm"]["xterm-key"])
    for scale in (1, 3):
        inputs = figures[f"probe{scale}"]["inputs"]
        target = PROBE_TARGETS[scale]
        everything = []
        for name, label in PROBE_INPUTS:
            values = inputs.get(name, [])
            everything += values
            summary = latency_summary(values)
            rows.append(f"| from outside, scale {scale}: {label}, {summary['n']} inputs | "
                        f"{ms_figures(summary)} | p99 at most {target:g} ms | "
                        f"{verdict(summary['p99'], target) if not summary['timeouts'] else 'missed'} |")
        summary = latency_summary(everything)
        rows.append(f"| from outside, scale {scale}: every input above, {summary['n']} inputs | "
                    f"{ms_figures(summary)}; {summary['p99'] / xterm['p99']:.1f} times xterm's "
                    f"p99 | p99 at most {target:g} ms | "
                    f"{verdict(summary['p99'], target) if not summary['timeouts'] else 'missed'} |")
    for scale in (1, 3):
        stats = figures[f"probe{scale}"]["stats"]
        panel = figures[f"probe{scale}"].get("panel_stats") or {}
        if "sent_per_frame" not in stats:
            continue
        rows.append(f"| from outside, scale {scale}: window pixels handed to the X server (the "
                    f"probe's window, its `--stats`) | {stats['sent_per_frame']:,.0f} a frame over "
                    f"{stats['frames']:.0f} frames, {stats['whole_frames']:.0f} of them the whole "
                    f"window; the largest other {stats['largest_frame']:,.0f} "
                    f"({4 * stats['largest_frame'] / 1e6:.1f} MB); Control Panel's window "
                    f"{panel.get('largest_frame', float('nan')):,.0f} | | |")
    rows.append(f"| from outside, xterm in the same X server: a key echoed (a letter, then "
                f"Backspace), {xterm['n']} keys | {ms_figures(xterm)} | | |")
    return rows


def rests_line(stats_text):
    return next(line.strip() for line in stats_text.splitlines() if "rests:" in line)


def state_rows(figures):
    return [f"| CPU, {state['name']}, over {state['wall']:.0f} s | {state['percent']:.3f} % of "
            f"one core | at most 0.05 % | {verdict(state['percent'], 0.05)} |"
            for state in figures["states"]["states"]]


def film_rows(figures):
    mixture = figures["mixture"]
    plain = mixture["now"]["ms"]
    rows = []
    for label, what in (("filmed", "by default (a picture under 2 hundredths left to the next)"),
                        ("filmed_every", "with --film-every-picture")):
        f = mixture[label]
        cost = 100 * (f["ms"] / plain - 1)
        rows.append(f"| the mixture filmed {what}, beside the plain run in the same turns (median "
                    f"of 5) | {f['ms']:.0f} ms against {plain:.0f} ms: {cost:+.0f} % "
                    f"({f['cpu_ms']:.0f} ms of processor time on all threads); "
                    f"{f['bytes'] / 1e6:.1f} MB | at most +25 % | "
                    f"{'met' if cost <= 25 else 'missed'} |")
    return rows


def idle_rows(figures):
    return [f"| CPU, idle, the desktop untouched at scale {scale}, over "
            f"{figures[f'idle{scale}']['wall']:.0f} s | {figures[f'idle{scale}']['percent']:.3f} % "
            f"of one core | at most 0.05 % | {verdict(figures[f'idle{scale}']['percent'], 0.05)} |"
            for scale in (1, 3)]


def mixture_row(figures):
    mixture = figures["mixture"]
    now = mixture["now"]
    text = (f"{now['ms']:.0f} ms ({now['cpu_ms']:.0f} ms of processor time), "
            f"{now['instructions']:,} instructions")
    if "baseline" not in mixture:
        return f"| headless 10,000-line mixture (median of 5 runs) | {text} | | |"
    before = mixture["baseline"]
    speed_up = before["ms"] / now["ms"]
    return (f"| headless 10,000-line mixture (median of 5 runs), against the baseline build in "
            f"the same run | {text}; baseline {before['ms']:.0f} ms ({before['cpu_ms']:.0f} ms "
            f"of processor time), {before['instructions']:,} instructions: {speed_up:.1f}x "
            f"faster ({before['cpu_ms'] / now['cpu_ms']:.1f}x less processor time) | at least "
            f"3x faster | {'met' if speed_up >= 3 else 'missed'} |")


def report(build, figures):
    small, large = figures["latency1"], figures["latency2"]
    states = figures["states"]
    cg, start = figures["callgrind"], figures["start"]
    per_pixel = cg["drawing"] / cg["written"]
    lines = [
        SECTION, "",
        f"Measured by `bench/run` on {machine()}. The window runs under Xvfb (software "
        "drawing into the window's own surface, no OpenGL); the build is RelWithDebInfo "
        f"({build.name}).", "",
        "| what | figure | target | |", "|---|---|---|---|",
        *state_rows(figures),
        *idle_rows(figures),
        f"| input to presented frame, scale 1, {small['inputs']:.0f} inputs | p50 "
        f"{small['p50']:.1f} ms, p99 {small['p99']:.1f} ms, max {small['max']:.1f} ms | p99 at "
        f"most 16.7 ms | {verdict(small['p99'], 16.7)} |",
        f"| input to presented frame, scale 2, {large['inputs']:.0f} inputs | p50 "
        f"{large['p50']:.1f} ms, p99 {large['p99']:.1f} ms, max {large['max']:.1f} ms | p99 at "
        f"most 16.7 ms | {verdict(large['p99'], 16.7)} |",
        *probe_rows(figures),
        mixture_row(figures),
        *film_rows(figures),
        million_row(figures),
        f"| start-up in the window: program start to the first frame presented (median of 10) | "
        f"{start['first_ms']:.1f} ms, plus {figures['pre_main']['ms']:.1f} ms for loading the "
        "program (median run of `desk16 --help`) | | |",
        f"| start-up headless: process start to the desktop drawn and the run ended (median of "
        f"10) | {figures['headless']['ms']:.1f} ms | | |",
        f"| instructions, headless run that starts, shoots once and ends | {cg['total']:,} "
        f"(the desktop's own work {cg['desktop'] - cg['host_polls']:,}, of which the screen "
        f"services {cg['drawing']:,}; the headless host's polls {cg['host_polls']:,}, of which "
        f"the shot's PNG {cg['png']:,}) | | |",
        f"| drawing: the screen services' instructions per pixel written ("
        f"{', '.join(INLINE_SERVICES)}, inline in its callers, left out with its "
        f"{cg.get('inline_pixels', 0):,} pixels) | {cg['drawing']:,} / "
        f"{cg['written']:,} = {per_pixel:.2f} (the background {cg['restore']:,} / "
        f"{cg['restore_pixels']:,} = {cg['restore'] / cg['restore_pixels']:.2f}) | at most 4 | "
        f"{verdict(per_pixel, 4)} |",
        f"| peak resident size, headless (the Run dialog opened and shot) | "
        f"{figures['headless_tour']['rss_kb'] / 1024:.1f} MB | at most 8 MB | "
        f"{verdict(figures['headless_tour']['rss_kb'] / 1024, 8)} |",
        f"| peak resident size, in the window at scale 2 | {states['rss_kb'] / 1024:.1f} MB | "
        f"at most 40 MB | {verdict(states['rss_kb'] / 1024, 40)} |",
        "",
        "How each figure is taken (paths from the checkout, `B` the build directory):",
        "- CPU of each state: one `B/desk16 --data data --scale 2 --stats` under `Xvfb`, its "
        "window found with `xdotool search --sync`, taken through the states in the order of "
        "the table with `xdotool` (each button held from its press; Run and Shutdown released "
        "off them, so that nothing runs; the Run field reached by clicking Run); 1 s after "
        "entering a state, the CPU time of all its threads (from `/proc/PID/task/*/schedstat`) "
        f"over {states['states'][0]['wall']:.0f} s of wall time (`DESK16_STATE_SECONDS`). "
        "The host rests until the next input or the clock's next half second: `--stats` of "
        f"that run says `{rests_line(states['stats']['text'])}`.",
        "- From outside: `B/bench/desk16_latency_probe` (bench/latency_probe.cpp) sends each "
        "input into the X server with XTest and reads the part of the screen where its effect "
        "shows with XGetImage, without pause, until it differs from just before; the time runs "
        "from just before the input is flushed to the server to the read that shows the "
        "change, so it holds the server's work, the program's and the window system's. 40 to "
        "80 ms (at random) between inputs; 60 of each kind in one window, and Control Panel "
        "pressed once on each of 20 fresh desktops (its window stays once drawn). The peer is "
        "`xterm -fn fixed -e sh -c \"stty erase '^?' echoe; exec cat\"` on the same server, "
        "a letter and Backspace echoed by its terminal, measured the same way.",
        "- What a large frame costs at scale 3: the window writes the picture into its own "
        "surface and hands the changed rectangles to the X server (SDL_UpdateWindowSurfaceRects; "
        "under X with MIT-SHM, one XShmPutImage each, then one XSync), which copies them into "
        "the screen. Both copies are bound by memory, so the cost is the window pixels sent: the "
        "changed rows go as bands that unchanged rows part, each as wide as its changes, a "
        "window event that loses no pixel repaints nothing, and a frame of 512 K window pixels "
        "or more (Control Panel's window, 1.42 M) is written by up to four threads. What is left "
        "of a large frame is the X server's own copy (about 1.2 ms for Control Panel's window) "
        "and the desktop's drawing of it.",
        "- Headless mixture: a 10,000-line script (`mixture_script` in bench/measure.py, "
        "fixed seed) of pointer moves, Run opened with a name typed and entered, Control Panel "
        "held 10 to 60 ms, clock clicks and keys on the desktop; the median wall and processor "
        "times of 5 runs of `B/desk16 --headless --data data MIXTURE`, and the instructions of "
        "one under callgrind (which counts the program's own instructions, not the system's "
        "work for its file reads). With `DESK16_BASELINE=PROGRAM` the same is measured for that "
        "program in the same run, the runs of the two taking turns.",
        "- Headless memory: the same mixture made 1,000,000 lines long, run to its end by "
        "`B/bench/desk16_peak_memory B/desk16 --headless --data data MILLION` (the script is "
        "read as it comes and held in a few bytes a line); its wall time over its lines beside "
        "the 10,000-line mixture's, and with `DESK16_BASELINE` the same for that program.",
        "- Input latency: `--stats` in the window, while `xdotool` works it: pointer moves, a "
        "click on Run, `notepad` typed, two Backspaces, Enter, two clicks on the clock, 60 to "
        "100 ms apart, 8 rounds. An input's time runs from the host taking its event from SDL "
        "to the first presented frame whose picture changed after the input reached the "
        "machine; inputs that change nothing are not counted.",
        "- Start-up: the first frame's time is `--stats`'s, measured from the start of `main`; "
        "the headless figure is the wall time of `B/desk16 --headless --data data EMPTY` "
        "(an empty script ends at the first poll, once the desktop is drawn).",
        "- Instructions: `valgrind --tool=callgrind B/desk16 --headless --data data S` with S "
        "holding `shot start.png`, read with `callgrind_annotate --inclusive=yes --auto=no`: "
        "each figure is a function's whole inclusive count, the one line that names its "
        "object (never the lines of its parts from other files, nor a second whole listing, "
        "which stops the run; a service that was called but has no count of its own, being "
        "inlined, stops it too). The desktop's own work is `DrawDesktop` (shell/desktop.cpp) less the "
        "headless host's polls made from inside it (`HeadlessHost::Poll`: the script's steps, "
        "the shot, its PNG `WriteIndexedPng`). Drawing is "
        "the inclusive count of the screen services that write pixels (PlotPixel, DrawLine, "
        "FillBox, RestoreRect, SaveRect, PrintText, in gfx/screen.cpp); the pixels they write come from "
        "`B/bench/desk16_pixel_count data`, which runs the same start-up with those services "
        "wrapped and counted (the mode switch's clear of the screen is counted in neither):",
        "",
        "```", cg["counts"].rstrip(), "```", "",
        "- Memory: headless, `B/bench/desk16_peak_memory B/desk16 --headless --data data T` "
        "(the peak resident size of a run whose script T opens the Run dialog, types a name and "
        "writes two shots); in the window, the idle run's `VmHWM` just before it ends. SDL is "
        "looked up with dlopen only for the window, so desk16 names no SDL library to load at "
        "start and a headless run maps neither it nor the dozens of libraries behind it (about "
        "4 MB); `readelf -d B/desk16` of this build "
        + ("DOES name libSDL2" if figures["sdl_at_start"] else "names no libSDL2") + ".",
        "",
        "Drawing primitives, `B/bench/desk16_bench` (Google Benchmark; pixels/s counts the "
        "pixels an operation writes, for SaveRect those it reads, for the start-up desktop "
        "whole 640x480 screens; Debian's library is built without optimisation, which the "
        "program warns about, and adds a little to each iteration):",
        "",
        "| benchmark | time | rate |", "|---|---|---|",
        *benchmark_rows(figures["benchmarks"]),
        "",
        "The script reader's lines are of every kind in turn (moves, clicks, keys, typing, "
        "waits, shots, clock settings, comments, blank lines), read in one piece into the "
        "compact steps the headless host runs from; the label gives their size beside the "
        "text's.",
        "",
        "Reproduce everything with `bench/run` (it installs what is missing, builds into "
        "`build-bench` with `-DDESK16_BENCH=ON`, and rewrites this section).",
        "",
    ]
    write_section("\n".join(lines))


def measure(build):
    binary = str(build / "desk16")
    figures = {}
    try:
        with tempfile.TemporaryDirectory(prefix="desk16-bench-") as scratch_name:
            scratch = Path(scratch_name)
            seconds = float(os.environ.get("DESK16_STATE_SECONDS", "60"))
            with Display() as display:
                figures["states"] = measure_states(display, binary, scratch, seconds)
                for scale in (1, 3):
                    figures[f"idle{scale}"] = measure_idle(display, binary, scratch, scale,
                                                           seconds)
                figures["probe1"] = measure_probe(display, build, scratch, 1)
                figures["probe3"] = measure_probe(display, build, scratch, 3)
                figures["xterm"] = measure_xterm(display, build)
                figures["latency1"] = measure_latency(display, binary, scratch, 1)
                figures["latency2"] = measure_latency(display, binary, scratch, 2)
                figures["start"] = measure_window_start(display, binary, scratch)
            empty = scratch / "empty.script"
            empty.write_text("")
            tour = scratch / "tour.script"
            tour.write_text("wait 10\nshot a.png\nclick 20 467\nwait 50\ntype notepad\n"
                            "shot b.png pointer\nkey enter\nwait 20\n")
            figures["pre_main"] = run_timed([binary, "--help"], stdout=subprocess.DEVNULL)
            figures["headless"] = run_timed([binary, "--headless", "--data", str(DATA),
                                             str(empty)])
            figures["headless_tour"] = {"rss_kb": peak_memory(
                str(build / "bench" / "desk16_peak_memory"),
                [binary, "--headless", "--data", str(DATA), str(tour)], cwd=scratch)}
            figures["callgrind"] = callgrind(binary, str(build / "bench" / "desk16_pixel_count"),
                                             scratch)
            figures["mixture"] = measure_mixture(binary, os.environ.get("DESK16_BASELINE"),
                                                 scratch)
            figures["million"] = measure_million(
                binary, os.environ.get("DESK16_BASELINE"),
                str(build / "bench" / "desk16_peak_memory"), scratch,
                figures["mixture"]["now"]["ms"])
            figures["benchmarks"] = google_benchmark(str(build / "bench" / "desk16_bench"))
    finally:
        Child.stop_all()
    return figures


def main():
    """Measures and writes the section; with --report-only, writes it from the figures kept
    by the last measuring run (BUILD_DIR/bench/figures.json)."""
    args = [arg for arg in sys.argv[1:] if arg != "--report-only"]
    if len(args) != 1:
        sys.exit(__doc__)
    build = Path(args[0]).resolve()
    kept = build / "bench" / "figures.json"
    if "--report-only" in sys.argv:
        figures = json.loads(kept.read_text())
    else:
        figures = measure(build)
        kept.write_text(json.dumps(figures, indent=1))
    figures["sdl_at_start"] = loads_sdl_at_start(str(build / "desk16"))
    report(build, figures)
    text = (ROOT / "BENCHMARKS.md").read_text()
    print(text[text.find(SECTION):])


if __name__ == "__main__":
    main()
