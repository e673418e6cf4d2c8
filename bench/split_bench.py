#!/usr/bin/env python3
"""Times brenix on each copy path it can take against a plain cp of the same
file, on synthetic DPG2 inputs of 1 MiB, 64 MiB and 1 GiB, and brenix.exe
under wine against cmd /c copy.

    bench/split_bench.py [--runs 11] [--sizes 1M,64M,1G] [--wine-sizes 1G] [--dir /tmp]
                         [--filesystems xfs,ext4,tmpfs] [--filesystem-size 1G]

Every command runs on the same bytes, in turn (brenix, brenix on the
read/write path, cp, brenix, ...), with the cache hot, so a slow spell of the
shared machine falls on all of them alike. It prints the median wall times,
their ratios to cp (cmd /c copy under wine) and brenix's peak resident
memory as /usr/bin/time -v reports it. The read/write path is forced with the
test suite's preload shim, which refuses splice.

It also times brenix --check against cat FILE > /dev/null, with its peak
memory. With --filesystems it also times brenix against cp --reflink=never with the
input and the outputs on each named file system: a loop-mounted image made
for the run (xfs, ext4) or a tmpfs mount. That needs root; without it the
run says so and leaves them out."""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import dpgfile  # noqa: E402

BRENIX = os.path.join(ROOT, "build", "brenix")
SHIM = os.path.join(ROOT, "build-test", "libfault_shim.so")
WINDOWS = os.path.join(ROOT, "build-windows")
SIZES = {"1M": 1 << 20, "64M": 64 << 20, "1G": 1 << 30}
EINVAL = 22


def make_input(path, total):
    """Writes a DPG2 of total bytes: a tenth audio, a small GOP table, the
    rest video, in random bytes."""
    gop = 8 * max(1, total // (1 << 16))
    audio = total // 10
    video = total - 48 - audio - gop
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        f.write(dpgfile.build("DPG2", sizes=(audio, video, gop), frame_count=total // 4096)[:48])
        left = total - 48
        while left > 0:
            f.write(block[:min(left, len(block))])
            left -= len(block)


def build():
    for preset, target in [("default", "brenix"), ("test", "fault_shim")]:
        subprocess.run(["cmake", "--preset", preset], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", preset, "--target", target], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)


def timed(command, out, env=None):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env)
    return time.perf_counter() - start


def peak_memory_kib(command, out, env=None):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    result = subprocess.run(["/usr/bin/time", "-v", *command], capture_output=True, text=True, check=True,
                            env=env)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    raise RuntimeError("no peak memory in /usr/bin/time output")


def medians(runs, out, count):
    """Runs each (command, env) in turn, count times; returns their medians."""
    times = {name: [] for name in runs}
    for _ in range(count):
        for name, (command, env) in runs.items():
            times[name].append(timed(command, out, env))
    return {name: statistics.median(values) for name, values in times.items()}


def machine():
    cpu = "unknown CPU"
    if os.path.exists("/proc/cpuinfo"):
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}"


def native(work, labels, count):
    source, out = os.path.join(work, "in.dpg"), os.path.join(work, "out")
    print("| input | brenix (splice) | brenix (read/write) | cp | splice / cp | read/write / cp "
          "| peak memory (splice) | peak memory (read/write) |")
    print("|---|---|---|---|---|---|---|---|")
    read_write = {**os.environ, "LD_PRELOAD": SHIM, "BRENIX_FAIL_CALL": f"splice:1+:{EINVAL}"}
    for label in labels:
        make_input(source, SIZES[label])
        runs = {"splice": ([BRENIX, source, out + "/"], None),
                "read/write": ([BRENIX, source, out + "/"], read_write),
                "cp": (["cp", source, out + "/copy.dpg"], None)}
        median = medians(runs, out, count)
        memory = {name: peak_memory_kib(runs[name][0], out, runs[name][1]) for name in ["splice", "read/write"]}
        print(f"| {label}iB | {median['splice'] * 1000:.1f} ms | {median['read/write'] * 1000:.1f} ms "
              f"| {median['cp'] * 1000:.1f} ms | {median['splice'] / median['cp']:.2f} "
              f"| {median['read/write'] / median['cp']:.2f} | {memory['splice'] / 1024:.1f} MiB "
              f"| {memory['read/write'] / 1024:.1f} MiB |")
        sys.stdout.flush()
    os.remove(source)


def analysis(work, labels, count):
    """brenix --check against cat FILE > /dev/null, with the cache hot."""
    source = os.path.join(work, "in.dpg")
    print("\n| input | brenix --check | cat > /dev/null | --check / cat | peak memory (--check) |")
    print("|---|---|---|---|---|")
    for label in labels:
        make_input(source, SIZES[label])
        runs = {"check": ([BRENIX, "--check", source], None),
                "cat": (["sh", "-c", 'cat "$0" > /dev/null', source], None)}
        times = {name: [] for name in runs}
        for _ in range(count):
            for name, (command, env) in runs.items():
                start = time.perf_counter()
                subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                times[name].append(time.perf_counter() - start)
        median = {name: statistics.median(values) for name, values in times.items()}
        result = subprocess.run(["/usr/bin/time", "-v", BRENIX, "--check", source], capture_output=True, text=True)
        memory = next(int(line.split(":")[1]) for line in result.stderr.splitlines()
                      if "Maximum resident set size" in line)
        print(f"| {label}iB | {median['check'] * 1000:.1f} ms | {median['cat'] * 1000:.1f} ms "
              f"| {median['check'] / median['cat']:.2f} | {memory / 1024:.1f} MiB |")
        sys.stdout.flush()
    os.remove(source)


def mounted(kind, work, size):
    """Mounts a new file system of kind (xfs, ext4: a loop-mounted image of
    twice size and some room; tmpfs) under work; returns its mount point."""
    point = os.path.join(work, "mnt-" + kind)
    os.makedirs(point)
    room = 2 * size + (256 << 20)
    if kind == "tmpfs":
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={room}", "tmpfs", point], check=True)
        return point
    image = os.path.join(work, kind + ".img")
    with open(image, "wb") as f:
        f.truncate(room)
    subprocess.run([f"mkfs.{kind}", "-q", image], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["mount", "-o", "loop", image, point], check=True)
    return point


def on_filesystems(work, kinds, size, count):
    """brenix against cp --reflink=never, input and outputs on each kind."""
    if os.geteuid() != 0:
        print("\n(no file-system runs: mounting needs root)")
        return
    print(f"\n| file system ({size >> 20} MiB input) | brenix | cp --reflink=never | brenix / cp |")
    print("|---|---|---|---|")
    for kind in kinds:
        point = mounted(kind, work, size)
        try:
            source, out = os.path.join(point, "in.dpg"), os.path.join(point, "out")
            make_input(source, size)
            runs = {"brenix": ([BRENIX, source, out + "/"], None),
                    "cp": (["cp", "--reflink=never", source, out + "/copy.dpg"], None)}
            median = medians(runs, out, count)
            print(f"| {kind} | {median['brenix'] * 1000:.1f} ms | {median['cp'] * 1000:.1f} ms "
                  f"| {median['brenix'] / median['cp']:.2f} |")
            sys.stdout.flush()
        finally:
            subprocess.run(["umount", point], check=True)


def under_wine(work, labels, count):
    """brenix.exe against cmd /c copy, both started through wine with a
    wineserver kept running, so neither pays for starting it."""
    exe = os.path.join(WINDOWS, "brenix.exe")
    if not os.path.exists(exe):
        subprocess.run(["cmake", "--preset", "windows"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "windows", "--target", "brenix"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update({"WINEPREFIX": os.path.join(work, "prefix"), "WINEARCH": "win32", "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree=;mshtml="})
    subprocess.run(["wineboot", "-i"], env=env, check=True, capture_output=True)
    subprocess.run(["wineserver", "-p"], env=env, check=True)
    source, out = os.path.join(work, "in.dpg"), os.path.join(work, "out")

    def win(path):
        return "Z:" + path.replace("/", "\\")

    print("\n| input, under wine | brenix.exe | cmd /c copy | brenix.exe / copy |")
    print("|---|---|---|---|")
    try:
        for label in labels:
            make_input(source, SIZES[label])
            runs = {"brenix.exe": (["wine", exe, win(source), win(out) + "\\"], env),
                    "copy": (["wine", "cmd", "/c", "copy", "/b", win(source), win(out) + "\\copy.dpg"], env)}
            median = medians(runs, out, count)
            print(f"| {label}iB | {median['brenix.exe'] * 1000:.1f} ms | {median['copy'] * 1000:.1f} ms "
                  f"| {median['brenix.exe'] / median['copy']:.2f} |")
            sys.stdout.flush()
    finally:
        subprocess.run(["wineserver", "-k"], env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--sizes", default="1M,64M,1G")
    parser.add_argument("--wine-sizes", default="1G", help="empty to leave wine out")
    parser.add_argument("--dir", default=tempfile.gettempdir())
    parser.add_argument("--filesystems", default="", help="e.g. xfs,ext4,tmpfs; needs root")
    parser.add_argument("--check-sizes", default="1M,64M,1G", help="empty to leave --check out")
    parser.add_argument("--filesystem-size", default="1G", choices=SIZES)
    args = parser.parse_args()
    build()
    print(f"Machine: {machine()}; {args.runs} runs each, interleaved, hot cache; medians.\n")
    with tempfile.TemporaryDirectory(dir=args.dir, prefix="brenix-bench-") as work:
        if args.sizes:
            native(work, args.sizes.split(","), args.runs)
        if args.check_sizes:
            analysis(work, args.check_sizes.split(","), args.runs)
        if args.filesystems:
            on_filesystems(work, args.filesystems.split(","), SIZES[args.filesystem_size], args.runs)
        if args.wine_sizes:
            under_wine(work, args.wine_sizes.split(","), args.runs)


if __name__ == "__main__":
    main()
