#!/usr/bin/env python3
"""Time to a mapped and painted launcher, and its resident memory then, against
two baselines started in turn with it in one run: a bare Qt Widgets window of
the same size, which draws no text, and the floor, the same window with the
launcher's twenty captions as plain Qt push buttons in the launcher's font: what
any Qt program drawing this text pays (font files, shaping, the glyph cache).
The targets hold against the floor.

usage: bench_launcher.py TARNELO BARE_WINDOW FLOOR_WINDOW PAINT_PROBE [--runs N]
At a Qt scale factor (QT_SCALE_FACTOR in the environment, for all three) the
probe pixel scales with it. Needs DISPLAY (an X server with a window manager).
PAINT_PROBE (bench_paintprobe, built here) starts each program and watches the
X server for the probe pixel, about every millisecond.
"""

import argparse
import os
import statistics
import subprocess


# The launcher's background, in all three windows.
BACKGROUND = "ececec"


def measure(probe_tool, command, probe):
    """Milliseconds from the start to the probe pixel painted, and resident KiB then."""
    x, y = probe
    result = subprocess.run([probe_tool, str(x), str(y), BACKGROUND] + command,
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]}: {result.stderr.strip()}")
    elapsed, resident = result.stdout.split()
    return float(elapsed) / 1000, int(resident)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tarnelo")
    parser.add_argument("bare")
    parser.add_argument("floor")
    parser.add_argument("paint_probe")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    # A pixel of plain background in all three: between the launcher's buttons
    # (the probe reads device pixels).
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    probe = (round(120 * scale), round(300 * scale))
    programs = (("tarnelo", [args.tarnelo]), ("bare", [args.bare]), ("floor", [args.floor]))
    times = {key: [] for key, _ in programs}
    memory = {key: [] for key, _ in programs}
    for _ in range(args.runs):
        for key, command in programs:
            t, rss = measure(args.paint_probe, command, probe)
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
