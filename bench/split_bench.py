#!/usr/bin/env python3
"""Times brenix against the same split done by hand with dd, and against a
plain cp of the whole file, on synthetic DPG2 files of 1 MiB and 1 GiB.

    bench/split_bench.py [--runs 7] [--sizes 1M,1G] [--dir /tmp]

Every command runs on the same bytes, in turn (brenix, dd, cp, brenix, ...),
so a slow spell of the shared machine falls on all of them alike; the table
gives the median wall time, the ratios the targets are about, and brenix's
peak resident memory as /usr/bin/time -v reports it."""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import dpgfile  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BRENIX = os.path.join(ROOT, "build", "brenix")
SIZES = {"1M": 1 << 20, "1G": 1 << 30}


def make_input(path, total):
    """Writes a DPG2 of total bytes: a tenth audio, a small GOP table, the
    rest video; returns the three lengths."""
    gop = 8 * max(1, total // (1 << 16))
    audio = total // 10
    video = total - 48 - audio - gop
    block = bytes((i * 31 + 7) % 256 for i in range(1 << 20))
    with open(path, "wb") as f:
        f.write(dpgfile.build("DPG2", sizes=(audio, video, gop), frame_count=total // 4096)[:48])
        left = total - 48
        while left > 0:
            f.write(block[:min(left, len(block))])
            left -= len(block)
    return audio, video, gop


def commands(source, out, sizes):
    audio, video, gop = sizes
    dd = " && ".join(
        f"dd if={source} of={out}/{name} bs=4096 iflag=skip_bytes,count_bytes "
        f"skip={skip} count={count} status=none"
        for name, skip, count in [("in.mp2", 48, audio), ("in.m1v", 48 + audio, video),
                                  ("in.gop", 48 + audio + video, gop)])
    return {"brenix": [BRENIX, source, out + "/"],
            "dd": ["sh", "-c", dd],
            "cp": ["cp", source, out + "/copy.dpg"]}


def timed(command, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    start = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - start


def peak_memory_kib(command, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    result = subprocess.run(["/usr/bin/time", "-v", *command], capture_output=True, text=True, check=True)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    raise RuntimeError("no peak memory in /usr/bin/time output")


def machine():
    cpu = "unknown CPU"
    if os.path.exists("/proc/cpuinfo"):
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", default="1M,1G")
    parser.add_argument("--dir", default=tempfile.gettempdir())
    args = parser.parse_args()
    if not os.path.exists(BRENIX):
        subprocess.run(["cmake", "--preset", "default"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "default", "--target", "brenix"], cwd=ROOT, check=True)
    print(f"Machine: {machine()}; {args.runs} runs each, alternating.\n")
    print("| input | brenix | dd bs=4096 | cp | brenix / dd | brenix / cp | brenix peak memory |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(dir=args.dir, prefix="brenix-bench-") as work:
        source = os.path.join(work, "in.dpg")
        out = os.path.join(work, "out")
        for label in args.sizes.split(","):
            sizes = make_input(source, SIZES[label])
            runs = commands(source, out, sizes)
            times = {name: [] for name in runs}
            for _ in range(args.runs):
                for name, command in runs.items():
                    times[name].append(timed(command, out))
            median = {name: statistics.median(values) for name, values in times.items()}
            memory = peak_memory_kib(runs["brenix"], out)
            print(f"| {label}iB | {median['brenix'] * 1000:.1f} ms | {median['dd'] * 1000:.1f} ms "
                  f"| {median['cp'] * 1000:.1f} ms | {median['brenix'] / median['dd']:.2f} "
                  f"| {median['brenix'] / median['cp']:.2f} | {memory / 1024:.1f} MiB |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
