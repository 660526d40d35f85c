#!/usr/bin/env python3
"""Time to a mapped and painted launcher, and its resident memory then, against
two baselines started in turn with it in one run: a bare Qt Widgets window of
the same size, which draws no text, and the floor, the same window with the
launcher's twenty captions as plain Qt push buttons in the launcher's font: what
any Qt program drawing this text pays (font files, shaping, the glyph cache).
The targets hold against the floor.

usage: bench_launcher.py TARNELO BARE_WINDOW FLOOR_WINDOW [--runs N]
At a Qt scale factor (QT_SCALE_FACTOR in the environment, for all three) the
probe pixel scales with it. Needs DISPLAY (an X server with a window manager), xdotool, xwininfo and
ImageMagick's import.
"""

import argparse
import os
import statistics
import subprocess
import time


def window_of(pid, name):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", name],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def painted(window, probe):
    """True once the probe pixel shows the background colour 236,236,236."""
    x, y = probe
    ppm = subprocess.run(["import", "-silent", "-window", window, "-crop", f"1x1+{x}+{y}", "ppm:-"],
                         capture_output=True).stdout
    return ppm.endswith(bytes([236, 236, 236]))


def resident_kib(pid):
    """Resident memory of the process and all its children (the web engine's helpers)."""
    total = 0
    pids = [str(pid)]
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    for p in pids + children:
        try:
            with open(f"/proc/{p}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def measure(command, name, probe):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        while time.monotonic() - start < 30:
            window = window or window_of(process.pid, name)
            if window and painted(window, probe):
                elapsed = time.monotonic() - start
                time.sleep(0.3)  # memory once the first paint has settled
                return elapsed, resident_kib(process.pid)
            time.sleep(0.005)
        raise RuntimeError(f"{command[0]}: no painted window within 30 s")
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tarnelo")
    parser.add_argument("bare")
    parser.add_argument("floor")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    # A pixel of plain background in all three: between the launcher's buttons
    # (import reads device pixels).
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    probe = (round(120 * scale), round(300 * scale))
    programs = (("tarnelo", [args.tarnelo], "^Tarnelo$"),
                ("bare", [args.bare], "^Bare window$"),
                ("floor", [args.floor], "^Floor window$"))
    times = {key: [] for key, _, _ in programs}
    memory = {key: [] for key, _, _ in programs}
    for _ in range(args.runs):
        for key, command, name in programs:
            t, rss = measure(command, name, probe)
            times[key].append(t)
            memory[key].append(rss)
    t = {key: statistics.median(values) for key, values in times.items()}
    m = {key: statistics.median(values) for key, values in memory.items()}
    print(f"time to painted window (median of {args.runs}): tarnelo {t['tarnelo'] * 1000:.0f} ms, "
          f"floor {t['floor'] * 1000:.0f} ms, bare {t['bare'] * 1000:.0f} ms")
    print(f"  ratio against the floor {t['tarnelo'] / t['floor']:.2f} (target <= 1.15), "
          f"against the bare window {t['tarnelo'] / t['bare']:.2f}")
    print(f"resident memory then: tarnelo {m['tarnelo'] / 1024:.1f} MiB, floor {m['floor'] / 1024:.1f} MiB, "
          f"bare {m['bare'] / 1024:.1f} MiB")
    print(f"  ratio against the floor {m['tarnelo'] / m['floor']:.2f} (target <= 1.10), "
          f"against the bare window {m['tarnelo'] / m['bare']:.2f}")

if __name__ == "__main__":
    main()
