"""Runs the built brenix on files made in a temporary directory and checks
the output bytes, what it says on standard error and its exit status."""

import errno
import json
import os
import random
import re
import resource
import signal
import stat
import subprocess
import tempfile
import threading
import time
import unittest

import dpgfile
from shared_cases import CANNOT_CREATE, CANNOT_WRITE, OUTPUTS, SharedCases
from splitter_case import (AUDIO, GOP, INFO, SAMPLE, VIDEO, SplitterCase, as_user, file_size_limit, mounted_tmpfs,
                           note)

BRENIX = os.path.abspath(os.environ.get("BRENIX", "../build/brenix"))
SHIM = os.environ.get("BRENIX_FAULT_SHIM", "")
USAGE_START = ("Usage: brenix [--all-variants] [--] INPUT [OUTPUT_DIR]\n"
               "       brenix --info | --check [--json] [--] FILE...\n"
               "       brenix --help | --version\n\n")
USAGE_END = "Exit status: 0 when every file was written, 1 after any error, 2 without INPUT.\n"
# "brenix: " and the text, then, for a failure of the system on a path, the
# path and the reason in parentheses.
LINE = re.compile(r"brenix: (.*?)(?: \((.*): ([^:()]*)\))?")


class Run:
    def __init__(self, result):
        self.code = result.returncode
        self.stdout = result.stdout.decode("utf-8", "replace")
        self.stderr = result.stderr.decode("utf-8", "replace")


class NativeCase(SplitterCase):
    PARTIAL_OUTPUTS_STAY = False
    SHORT_INPUT_REPORTED = True

    def brenix(self, *args, env=None, cwd=None, limit_file_size=None):
        """Runs brenix without the superuser's override of permissions;
        checks that the input (args[0], when it is a file) is untouched."""
        source = os.path.join(cwd or "", args[0]) if args else ""
        before = self.snapshot(source)
        result = subprocess.run(as_user([BRENIX, *args]), capture_output=True, cwd=cwd, timeout=60,
                                env={**os.environ, **(env or {})},
                                preexec_fn=file_size_limit(limit_file_size))
        self.assertEqual(self.snapshot(source), before, "the input changed")
        return Run(result)

    def details(self, *args, **kwargs):
        """Runs a split; checks that it says nothing on standard output and
        that its exit status is 1 exactly when it showed a message. Returns
        each message as (text, path, reason)."""
        run = self.brenix(*args, **kwargs)
        self.assertEqual(run.stdout, "")
        lines = []
        for line in run.stderr.splitlines():
            match = LINE.fullmatch(line)
            self.assertTrue(match, line)
            lines.append(match.groups())
        self.assertEqual(run.code, 1 if lines else 0, run.stderr)
        return lines

    def split(self, source, out_dir=None, limit_file_size=None, create_last=True, env=None):
        args = [source] if out_dir is None else [source, out_dir + ("/" if create_last else "")]
        return [text for text, _, _ in self.details(*args, limit_file_size=limit_file_size, env=env)]

    def old_outputs(self, out="out", base="clip", exts=OUTPUTS):
        """Fills out with older outputs of base, each its own content."""
        os.makedirs(self.path(out), exist_ok=True)
        for ext in exts:
            self.write(os.path.join(out, base + ext), older(ext))


def older(ext):
    """Returns what an older output with extension ext holds."""
    return b"older " + ext.encode()


class SharedTest(NativeCase, SharedCases):
    pass


class CommandLineTest(NativeCase):
    def test_exit_status_and_options(self):
        self.clip("--help")  # a file that looks like an option
        version = "brenix (Tevanox) 1.0.0.4\n"
        cases = [  # arguments, exit status, what starts standard output, standard error
            ((), 2, "", USAGE_START),
            (("",), 2, "", USAGE_START),
            (("", "out/"), 2, "", USAGE_START),
            (("--",), 2, "", USAGE_START),
            (("--help",), 0, USAGE_START, ""),
            (("--help", "clip.dpg"), 0, USAGE_START, ""),
            (("--version",), 0, version, ""),
            (("--", "--help"), 0, "", ""),
            (("-x.dpg",), 1, "", "brenix: Cannot open input file! (-x.dpg: No such file or directory)\n"),
            (("--version", "--help"), 0, version, ""),
        ]
        for args, code, stdout, stderr in cases:
            with self.subTest(args):
                run = self.brenix(*args, cwd=self.dir)
                self.assertEqual(run.code, code)
                self.assertTrue(run.stdout.startswith(stdout), run.stdout)
                self.assertEqual(run.stdout == "", stdout == "")
                self.assertTrue(run.stderr.startswith(stderr), run.stderr)
                self.assertEqual(run.stderr == "", stderr == "")
                if USAGE_START in run.stdout + run.stderr:
                    self.assertTrue((run.stdout + run.stderr).endswith(USAGE_END))
        # "--" made "--help" the input: "--" is its base name.
        self.assertEqual(sorted(os.listdir(self.dir)), ["--.fps", "--.gop", "--.m1v", "--.mp2", "--help"])
        self.assertEqual(self.read("--.mp2"), AUDIO)

    def test_a_third_parameter_is_ignored(self):
        self.clip(magic="DPG1")
        self.assertEqual(self.details(self.path("clip.dpg"), self.path("out") + "/", "extra", "more"), [])
        self.assertEqual(self.read("out/clip.mp2"), AUDIO)

    def test_a_bare_name_splits_into_the_current_directory(self):
        os.makedirs(self.path("clips"))
        self.clip("clips/clip.dpg")
        self.assertEqual(self.details("clip.dpg", cwd=self.path("clips")), [])
        self.assertEqual(sorted(os.listdir(self.path("clips"))),
                         ["clip.dpg", "clip.fps", "clip.gop", "clip.m1v", "clip.mp2"])
        self.assertOutputs("clips/clip")
        self.assertEqual(sorted(os.listdir(self.dir)), ["clips"])


class MessageTest(NativeCase):
    """Each message names the file the system refused and why."""

    def test_each_message_says_which_file_and_why(self):
        self.clip()
        os.makedirs(self.path("folder.dpg"))
        os.makedirs(self.path("locked"))
        os.chmod(self.path("locked"), 0o555)
        self.write("file", b"")
        os.chmod(self.write("clip.m1v", b"protected"), 0o444)
        os.makedirs(self.path("self"))
        self.clip("self/clip.mp2")
        self.write("bad\n\x1b[2J.dpg", b"DPG\n")
        cases = [  # arguments, messages as (text, path, reason)
            (("missing.dpg",), [("Cannot open input file!", "missing.dpg", "No such file or directory")]),
            (("folder.dpg",), [("Cannot open input file!", "folder.dpg", "Is a directory")]),
            # The directory refuses the temporary file, so it is the one named.
            (("clip.dpg", "locked"), [(CANNOT_CREATE[ext], "locked", "Permission denied")
                                      for ext in [".fps", ".mp2", ".m1v", ".gop"]]),
            (("clip.dpg",), [(CANNOT_CREATE[".m1v"], "./clip.m1v", "Permission denied")]),
            (("self/clip.mp2",), [(CANNOT_CREATE[".mp2"], "self/clip.mp2", "is the input file")]),
            (("clip.dpg", "out/new"), [("Output directory is invalid!", "out/new", "No such file or directory")]),
            (("clip.dpg", "file"), [("Output directory is invalid!", "file", "Not a directory")]),
            (("/proc/self/mem", "out/"), [("Cannot read input file!", "/proc/self/mem", "Input/output error")]),
            # Control bytes in the magic and the path show escaped, on one line.
            (("bad\n\x1b[2J.dpg", "out/"), [("Unknown input file format! (DPG\\x0A)", None, None)]),
            (("bad\n\x1b[2J.dpg", "none"),
             [("Output directory is invalid!", "none", "No such file or directory")]),
            (("nothing\n\x1b[2J.dpg",),
             [("Cannot open input file!", "nothing\\x0A\\x1B[2J.dpg", "No such file or directory")]),
        ]
        for args, messages in cases:
            with self.subTest(args):
                self.assertEqual(self.details(*args, cwd=self.dir), messages)

    def test_a_write_that_fails_says_why(self):
        self.clip()
        self.assertEqual(self.details("clip.dpg", "out/", cwd=self.dir, limit_file_size=len(AUDIO)),
                         [(CANNOT_WRITE[".m1v"], "out/clip.m1v", "File too large")])


class PosixPathTest(NativeCase):
    def test_a_hard_link_to_the_input_is_the_input(self):
        data = self.read(self.clip("clip.mp2"))
        os.link(self.path("clip.mp2"), self.path("clip.m1v"))
        self.assertEqual(self.split(self.path("clip.mp2")), [CANNOT_CREATE[".mp2"], CANNOT_CREATE[".m1v"]])
        self.assertEqual(self.read("clip.mp2"), data)
        self.assertEqual(self.read("clip.gop"), GOP)

    def test_a_magic_byte_that_is_not_utf8_shows_escaped(self):
        self.write("clip.dpg", b"\xc4PG0")
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("levels")),
                         ["Unknown input file format! (\\xC4PG0)"])


# Each way the program can copy a stream, and the shim settings that force it.
COPY_PATHS = {
    "splice": "",
    "read/write": "splice:1+:%d" % errno.EINVAL,
    "small pipe": "fcntl:1+:%d" % errno.EPERM,
    "no reservation": "fallocate:1+:%d" % errno.EOPNOTSUPP,
    # The output refuses splice once the pipe holds the bytes: they are read back.
    "rescue": "splice:2:%d" % errno.EINVAL,
}


def forced(path, failure=""):
    """Returns the environment that runs brenix on a copy path, with the
    failure rule (KIND:K:ERRNO) as well."""
    return {"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALL": ",".join(r for r in [COPY_PATHS[path], failure] if r)}


def temporaries(directory):
    """Returns the hidden names in directory: temporary outputs left behind."""
    return [name for name in os.listdir(directory) if name.startswith(".")]


class HostileTest(NativeCase):
    """What a hostile environment may do to a run loses no output and never
    passes for success."""

    def assertOld(self, out="out", base="clip", exts=OUTPUTS):
        for ext in exts:
            self.assertEqual(self.read(out, base + ext), older(ext), ext)

    @staticmethod
    def writing(directory, prefix):
        return any(name.startswith(prefix) for name in temporaries(directory))

    def test_a_closed_pipe_at_standard_error_loses_the_message_only(self):
        self.clip()
        os.makedirs(self.path("out", "clip.fps"))
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = subprocess.run([BRENIX, self.path("clip.dpg"), self.path("out")],
                                    stderr=writer, stdout=subprocess.PIPE, timeout=60)
        finally:
            os.close(writer)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.read("out", "clip.mp2"), AUDIO)
        self.assertEqual(self.read("out", "clip.m1v"), VIDEO)
        self.assertEqual(self.read("out", "clip.gop"), GOP)

    def test_a_file_size_limit_with_its_default_signal_fails_one_output(self):
        # ulimit -f 32: 32 KiB, less than the sample's video stream.
        self.old_outputs("o", "sample")
        self.assertEqual(self.split(SAMPLE, self.path("o"), limit_file_size=32 * 1024),
                         [CANNOT_WRITE[".m1v"]])
        with open(SAMPLE, "rb") as f:
            data = f.read()
        self.assertEqual(self.read("o", "sample.gop"), data[-32:])
        self.assertOld("o", "sample", [".m1v"])
        self.assertEqual(temporaries(self.path("o")), [])

    def test_the_longest_output_directories_cost_little(self):
        self.clip()
        # Too deep for Python's own removal of the scratch directory.
        self.addCleanup(subprocess.run, ["rm", "-rf", self.path("b")], check=True)
        levels = "b/" * (131071 // 2)
        for out_dir in ["/" * 131071, levels]:
            with self.subTest(out_dir[:8]):
                process = subprocess.Popen([BRENIX, "clip.dpg", out_dir], cwd=self.dir,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                timer = threading.Timer(60, process.kill)
                timer.start()
                stderr = process.stderr.read().decode()
                _, status, usage = os.wait4(process.pid, 0)
                timer.cancel()
                process.stdout.close()
                process.stderr.close()
                lines = stderr.splitlines()
                self.assertEqual(len(lines), 1, stderr[:200])
                self.assertTrue(lines[0].startswith("brenix: Output directory is invalid!"), lines[0][:80])
                self.assertEqual(os.waitstatus_to_exitcode(status), 1)
                self.assertLess(usage.ru_maxrss, 64 * 1024)  # KiB: flat, not the square of the length
        # Levels up to the longest name the system can hold were made.
        depth, level = 0, os.open(self.dir, os.O_RDONLY)
        while True:
            try:
                deeper = os.open("b", os.O_RDONLY | os.O_DIRECTORY, dir_fd=level)
            except FileNotFoundError:
                break
            os.close(level)
            level, depth = deeper, depth + 1
        os.close(level)
        self.assertEqual(depth, 2048)

    def test_a_link_to_the_input_at_an_output_name_is_kept(self):
        os.makedirs(self.path("keep"))
        data = self.read(self.clip("keep/clip.dpg"))
        os.symlink("keep/clip.dpg", self.path("clip.mp2"))
        self.assertEqual(self.details("./clip.mp2", cwd=self.dir),
                         [(CANNOT_CREATE[".mp2"], "./clip.mp2", "is the input file")])
        self.assertTrue(os.path.islink(self.path("clip.mp2")))
        self.assertEqual(self.read("keep", "clip.dpg"), data)
        self.assertEqual(self.read("clip.m1v"), VIDEO)

    def test_a_create_that_fails_keeps_the_older_output(self):
        self.clip()
        self.old_outputs()
        # Standard input, output, error, the input and the output directory
        # use every descriptor.
        def five_files():
            resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5))
        result = subprocess.run([BRENIX, "clip.dpg", "out"], cwd=self.dir, capture_output=True,
                                preexec_fn=five_files, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(),
                         ["brenix: %s (out: Too many open files)" % CANNOT_CREATE[ext]
                          for ext in [".fps", ".mp2", ".m1v", ".gop"]])
        self.assertOld()

    def test_two_runs_on_the_same_names_each_leave_whole_files(self):
        streams = {}
        for run in "xy":
            os.makedirs(self.path(run))
            audio, video = os.urandom(3 << 20), os.urandom(3 << 20)
            self.write(run + "/clip.dpg", dpgfile.build("DPG2", audio, video, run.encode() * 64))
            streams[run] = {".mp2": audio, ".m1v": video, ".gop": run.encode() * 64}
        for attempt in range(5):
            runs = [subprocess.Popen([BRENIX, self.path(run, "clip.dpg"), self.path("out") + "/"],
                                     stderr=subprocess.PIPE) for run in "xy"]
            for process in runs:
                self.assertEqual(process.communicate(timeout=60)[1], b"")
                self.assertEqual(process.returncode, 0)
            for ext in [".mp2", ".m1v", ".gop"]:
                self.assertIn(self.read("out", "clip" + ext), [streams["x"][ext], streams["y"][ext]], ext)
            self.assertEqual(temporaries(self.path("out")), [])

    def held_run(self, name, preexec_fn=None):
        """Starts brenix on a FIFO input into the directory name/, feeds
        it the header and part of the audio, and returns once the run waits
        inside base.mp2, its temporary file present: (process, feed), where
        feed(rest=True) writes the rest (or nothing) and closes the FIFO."""
        os.makedirs(self.path(name), exist_ok=True)
        os.makedirs(self.path(name + "-input"))
        fifo = self.path(name + "-input", "clip.dpg")
        os.mkfifo(fifo)
        process = subprocess.Popen([BRENIX, fifo, self.path(name) + "/"], stderr=subprocess.PIPE,
                                   preexec_fn=preexec_fn)
        self.addCleanup(process.stderr.close)
        feed = open(fifo, "wb")
        data = dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9)
        feed.write(data[:48 + 1000])
        feed.flush()
        deadline = time.monotonic() + 30
        while not self.writing(self.path(name), ".clip.mp2.") and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertTrue(self.writing(self.path(name), ".clip.mp2."))

        def finish(rest=True):
            if rest:
                feed.write(data[48 + 1000:])
            feed.close()
            process.wait(timeout=30)
        return process, finish

    def test_every_ending_signal_removes_the_unfinished_output(self):
        signals = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                   signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU, signal.SIGVTALRM,
                   signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
                   *range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]
        for signum in signals:
            name = signal.Signals(signum).name if signum < signal.SIGRTMIN else f"SIGRT{signum}"
            with self.subTest(name):
                self.old_outputs(name)
                process, finish = self.held_run(name)
                process.send_signal(signum)
                process.wait(timeout=30)
                finish(rest=False)
                self.assertEqual(process.returncode, -signum)
                self.assertEqual(temporaries(self.path(name)), [])
                self.assertEqual(self.read(name, "clip.fps"), INFO)
                self.assertOld(name, exts=[".mp2", ".m1v", ".gop"])

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        self.old_outputs("nohup")
        process, finish = self.held_run("nohup", lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        process.send_signal(signal.SIGHUP)
        finish()
        self.assertEqual((process.returncode, process.stderr.read()), (0, b""))
        self.assertOutputs("nohup/clip")
        self.assertEqual(temporaries(self.path("nohup")), [])

    # The output directory under a hostile environment, one row a fault.

    def test_a_directory_moved_during_the_run_keeps_every_output(self):
        for swap in [False, True]:
            with self.subTest(swapped_for_a_link=swap):
                name = "swapped" if swap else "moved"
                os.makedirs(self.path(name + "-elsewhere"))
                process, finish = self.held_run(name)
                os.rename(self.path(name), self.path(name + ".moved"))
                if swap:
                    os.symlink(name + "-elsewhere", self.path(name))
                finish()
                self.assertEqual((process.returncode, process.stderr.read()), (0, b""))
                self.assertOutputs(name + ".moved/clip")
                self.assertEqual(temporaries(self.path(name + ".moved")), [])
                self.assertEqual(os.listdir(self.path(name + "-elsewhere")), [])

    def test_an_invalid_output_directory_gives_the_reason_of_the_level_that_failed(self):
        self.clip()
        readonly = self.path("ro")
        if mounted_tmpfs(self, readonly, "ro,size=1m"):
            note("end-to-end: a read-only tmpfs mount for the refused directory level")
            env = None
        else:
            note("end-to-end: the shim's mkdir failing with EROFS for the refused directory level")
            os.makedirs(readonly, exist_ok=True)
            # The last level, ro/new, is the one refused.
            levels = (readonly + "/new/").count("/") - 1
            env = {"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALL": "mkdir:%d:%d" % (levels, errno.EROFS)}
        os.makedirs(self.path("locked"))
        os.chmod(self.path("locked"), 0o555)
        cases = [(readonly + "/new/", "Read-only file system", env),
                 (self.path("locked", "new", "deeper") + "/", "Permission denied", None),
                 (self.path("none", "x"), "No such file or directory", None)]
        for out_dir, reason, env in cases:
            with self.subTest(reason):
                self.assertEqual(self.details(self.path("clip.dpg"), out_dir, env=env),
                                 [("Output directory is invalid!", out_dir, reason)])

    def test_a_full_disk_under_a_small_stack_is_reported(self):
        big = os.urandom(1 << 20)
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, big * 3, GOP, 9))
        full = self.path("full")
        limit = None
        if mounted_tmpfs(self, full, "size=1m"):
            note("end-to-end: a full tmpfs mount under a 64 KiB stack")
            reason = "No space left on device"
        else:
            note("end-to-end: a file-size limit for the full disk under a 64 KiB stack")
            os.makedirs(full)
            limit, reason = 1 << 20, "File too large"

        def small_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (64 << 10, 64 << 10))
            file_size_limit(limit)()
        result = subprocess.run([BRENIX, self.path("clip.dpg"), full], capture_output=True, timeout=60,
                                preexec_fn=small_stack)
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, f"brenix: {CANNOT_WRITE['.m1v']} ({full}/clip.m1v: {reason})\n"))
        self.assertEqual(temporaries(full), [])
        self.assertEqual(self.read("full", "clip.gop"), GOP)

    def test_a_name_that_fits_is_never_refused_for_its_temporary_name(self):
        # Levels of 200 bytes up to 4,085 bytes, so that the output's path,
        # 4,094 bytes, just fits PATH_MAX and its temporary name would not.
        self.clip()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.path("d" * 200)], check=True)
        out = self.dir
        while len(out) + 201 <= 4085:
            out = os.path.join(out, "d" * 200)
        out = os.path.join(out, "e" * (4085 - len(out) - 1))
        os.makedirs(out)
        base = "n" * (4094 - len(out) - 1 - 4)
        os.symlink(self.path("clip.dpg"), self.path(base + ".dpg"))
        self.assertEqual(self.details(self.path(base + ".dpg"), out), [])
        with open(os.path.join(out, base + ".m1v"), "rb") as f:
            self.assertEqual(f.read(), VIDEO)


def expected_outputs(data):
    """Returns, for each output extension, the bytes a whole split of the DPG
    file data writes."""
    magic = data[:4].decode("latin-1")
    sizes = [int.from_bytes(data[at:at + 4], "little", signed=True) for at in (24, 32, 40)]
    pixel_format = (dpgfile.DPG0_PIXEL_FORMAT if magic == "DPG0" else
                    int.from_bytes(data[min(dpgfile.HEADER_SIZE[magic], 48) - 4:][:4], "little"))
    outputs = {".fps": dpgfile.stream_info(data[9], int.from_bytes(data[12:16], "little"), pixel_format,
                                           int.from_bytes(data[4:8], "little"))}
    if magic == "DPG4":
        outputs[".bmp"] = dpgfile.thumbnail_bmp(data[52:52 + dpgfile.THUMBNAIL_SIZE])
    at = dpgfile.HEADER_SIZE[magic]
    for ext, size in zip([".mp2", ".m1v", ".gop"][:2 if magic in ("DPG0", "DPG1") else 3], sizes):
        outputs[ext] = data[at:at + max(size, 0)]
        at += max(size, 0)
    return outputs


class FaultSweepTest(NativeCase):
    """Makes the k-th call of each kind fail, for every k a run makes, and
    checks that each output name then holds its old content or its whole new
    one, that every output left old is accounted for by a message, and that
    nothing is left behind."""

    ERRORS = {"open": errno.EMFILE, "openat": errno.EMFILE, "read": errno.EIO, "write": errno.ENOSPC,
              "close": errno.EIO, "renameat": errno.EIO, "fstatat": errno.EIO, "mkdir": errno.ENOSPC,
              "splice": errno.EIO, "fallocate": errno.ENOSPC, "fchown": errno.EPERM, "fchmod": errno.EPERM,
              "listxattr": errno.EIO, "getxattr": errno.EIO, "fsetxattr": errno.ENOSPC}
    # Called only for an old output that has extended attributes.
    XATTR_KINDS = {"getxattr", "fsetxattr"}
    ENDS_THE_RUN = {"Cannot open input file!", "Output directory is invalid!", "Cannot read input file!"}

    def run_split(self, source, exts, env):
        subprocess.run(["rm", "-rf", self.path("out")], check=True)
        self.old_outputs(exts=exts)
        self.xattrs = True
        for ext in exts:
            try:
                os.setxattr(self.path("out", "clip" + ext), "user.brenix", b"older")
            except OSError:
                self.xattrs = False
        options = ["--all-variants"] if ".bmp" in exts else []
        return self.details(*options, source, self.path("out") + "/", env=env)

    def test_every_failing_call_keeps_each_output_old_or_whole(self):
        with open(SAMPLE, "rb") as f:
            inputs = [f.read(), dpgfile.build("DPG0", AUDIO, VIDEO, frame_count=9),
                      dpgfile.build("DPG4", AUDIO, VIDEO, GOP, 9, thumbnail=dpgfile.thumbnail_pixels()[0])]
        for data in inputs:
            source = self.write("clip.dpg", data)
            new = expected_outputs(data)
            for path in ["splice", "read/write"]:
                counts_file = self.path("counts")
                self.assertEqual(self.run_split(source, new, {**forced(path), "BRENIX_COUNT_CALLS": counts_file}),
                                 [])
                with open(counts_file) as f:
                    counts = {kind: int(n) for kind, n in (line.split() for line in f)}
                if not self.xattrs:
                    note("end-to-end: no user. extended attributes here, so the sweep fails no xattr call "
                         "but listxattr")
                for kind, error in self.ERRORS.items():
                    if path == "read/write" and kind in ("splice", "fallocate"):
                        continue
                    if not self.xattrs and kind in self.XATTR_KINDS:
                        continue
                    self.assertGreater(counts[kind], 0, (path, kind))
                    for k in range(1, counts[kind] + 1):
                        with self.subTest(magic=data[:4], path=path, call=kind, k=k):
                            self.check(self.run_split(source, new, forced(path, f"{kind}:{k}:{error}")), new)

    def test_a_temporary_file_that_cannot_be_removed_is_the_only_thing_left(self):
        # The first write fails (the stream info's), and so does the removal
        # of its temporary file: the old .fps stays and the rest is whole.
        data = dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9)
        source = self.write("clip.dpg", data)
        new = expected_outputs(data)
        messages = self.run_split(source, new, {"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALL":
                                                f"write:1:{errno.ENOSPC},unlinkat:1:{errno.EIO}"})
        self.assertEqual([text for text, _, _ in messages], [CANNOT_WRITE[".fps"]])
        self.assertEqual([name[:len(".clip.fps.")] for name in temporaries(self.path("out"))], [".clip.fps."])
        self.assertEqual(self.read("out", "clip.fps"), older(".fps"))
        for ext in [".mp2", ".m1v", ".gop"]:
            self.assertEqual(self.read("out", "clip" + ext), new[ext], ext)

    def check(self, messages, new):
        texts = [text for text, _, _ in messages]
        self.assertEqual(temporaries(self.path("out")), [])
        ended = [text for text in texts if text in self.ENDS_THE_RUN]
        self.assertLessEqual(len(ended), 1, texts)
        if ended:
            self.assertEqual(texts[-1], ended[0], "a message after the end of the run")
        order = list(new)
        named = [order.index(ext) for text in texts for ext in order
                 if text in (CANNOT_CREATE[ext], CANNOT_WRITE[ext])]
        self.assertEqual(named, sorted(set(named)), texts)
        for ext, whole in new.items():
            content = self.read("out", "clip" + ext)
            self.assertIn(content, [whole, older(ext)], ext)
            reported = CANNOT_CREATE[ext] in texts or CANNOT_WRITE[ext] in texts
            if content == whole:
                self.assertFalse(reported, (ext, texts))
            else:
                self.assertTrue(reported or ended, (ext, texts))


class InstallTest(SplitterCase):
    def test_an_install_gives_a_working_program_and_its_man_page(self):
        prefix = self.path("prefix")
        subprocess.run(["cmake", "--install", os.path.dirname(BRENIX), "--prefix", prefix],
                       check=True, capture_output=True)
        self.assertEqual(sorted(os.listdir(prefix)), ["bin", "share"])
        version = subprocess.run([os.path.join(prefix, "bin", "brenix"), "--version"],
                                 capture_output=True, text=True, check=True)
        self.assertEqual(version.stdout, "brenix (Tevanox) 1.0.0.4\n")
        page = os.path.join(prefix, "share", "man", "man1", "brenix.1")
        rendered = subprocess.run(["groff", "-man", "-ww", "-Tutf8", page], capture_output=True, text=True)
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""))
        text = re.sub(".\x08", "", rendered.stdout)  # the terminal's overstruck bold and underline
        for section in ["SYNOPSIS", "OPTIONS", "OUTPUT FILES", "DIAGNOSTICS", "EXIT STATUS", "NOTES", "EXAMPLES"]:
            self.assertIn("\n" + section + "\n", text)


class CopyPathTest(NativeCase):
    """Every copy path gives the same bytes and the same faults."""

    def test_each_path_gives_the_same_bytes_from_files_fifos_and_onto_dev_shm(self):
        with open(SAMPLE, "rb") as f:
            data = f.read()
        new = expected_outputs(data)
        shm = tempfile.TemporaryDirectory(dir="/dev/shm", prefix="brenix-")
        self.addCleanup(shm.cleanup)
        self.write("clip.dpg", data)
        for path in COPY_PATHS:
            for where in ["file", "fifo", "/dev/shm"]:
                with self.subTest(path=path, where=where):
                    out = os.path.join(shm.name if where == "/dev/shm" else self.dir, "out")
                    subprocess.run(["rm", "-rf", out], check=True)
                    source = self.path("clip.dpg")
                    feeder = None
                    if where == "fifo":
                        source = self.path("fifo.dpg")
                        if not os.path.exists(source):
                            os.mkfifo(source)
                        feeder = threading.Thread(target=lambda: open(source, "wb").write(data))
                        feeder.start()
                    self.assertEqual(self.split(source, out, env=forced(path)), [])
                    if feeder:
                        feeder.join()
                    base = "clip" if where != "fifo" else "fifo"
                    for ext, whole in new.items():
                        output = os.path.join(out, base + ext)
                        with open(output, "rb") as f:
                            self.assertEqual(f.read(), whole, ext)
                        # No room reserved is left past the end.
                        self.assertLessEqual(os.stat(output).st_blocks * 512, len(whole) + 65536, ext)

    def test_room_reserved_for_an_input_that_shrank_is_given_back(self):
        video = os.urandom(3 << 20)
        source = self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, video, GOP, 9))
        kept = 48 + len(AUDIO) + (100 << 10)
        # The video's reservation (the second) covers 3 MiB; then the input
        # is cut, so the video comes out 100 KiB long.
        result = subprocess.run([BRENIX, source, self.path("out") + "/"], capture_output=True, timeout=60,
                                env={**os.environ, "LD_PRELOAD": SHIM,
                                     "BRENIX_SHRINK_AFTER_RESERVE": f"2:{kept}:{source}"})
        self.assertEqual(result.stderr.decode(), "brenix: Input file ends early! (%s: the video stream has %d of %d bytes)\n"
                         % (source, 100 << 10, len(video)))
        self.assertEqual(self.read("out", "clip.m1v"), video[:100 << 10])
        self.assertLessEqual(os.stat(self.path("out", "clip.m1v")).st_blocks * 512, (100 << 10) + 65536)

    def test_a_failing_read_is_reported_and_ends_the_run(self):
        self.clip()
        cases = [(20, {}),
                 (48 + 100, {".fps": INFO}),
                 (48 + len(AUDIO) + 10, {".fps": INFO, ".mp2": AUDIO})]
        for path in COPY_PATHS:
            for after, outputs in cases:
                with self.subTest(path=path, after=after):
                    out = self.path(str(after))
                    subprocess.run(["rm", "-rf", out], check=True)
                    self.assertEqual(self.split(self.path("clip.dpg"), out, env={
                        **forced(path), "BRENIX_FAIL_READ_AFTER": str(after)}), ["Cannot read input file!"])
                    self.assertEqual(sorted(os.listdir(out)), sorted("clip" + e for e in outputs))
                    for ext, data in outputs.items():
                        self.assertEqual(self.read(str(after), "clip" + ext), data, ext)

    def test_a_full_disk_fails_the_output_and_the_next_starts_on_its_own_byte(self):
        self.clip()
        for path in COPY_PATHS:
            with self.subTest(path=path):
                out = self.path(path.replace("/", "-"))
                self.assertEqual(self.split(self.path("clip.dpg"), out, env=forced(path),
                                            limit_file_size=len(AUDIO) + 100), [CANNOT_WRITE[".m1v"]])
                self.assertEqual(self.read(out, "clip.mp2"), AUDIO)
                self.assertEqual(self.read(out, "clip.m1v"), None)
                self.assertEqual(self.read(out, "clip.gop"), GOP)
                self.assertEqual(temporaries(out), [])


class FaultShimTest(NativeCase):

    def test_an_allocation_that_fails_is_named_and_writes_nothing(self):
        self.clip()
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("out"),
                                    env={"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALLOC": "262144"}),
                         ["Cannot allocate 262144 bytes!"])
        self.assertEqual(os.listdir(self.path("out")), [])


SCHEMA = {"file", "size", "variant", "frames", "frame_rate", "frame_rate_raw", "sample_rate", "audio_codec",
          "pixel_format", "streams", "video", "audio", "gop_table", "problems"}
SCHEMA_PARTS = {"video": {"width", "height", "frame_rate", "pictures"},
                "audio": {"layer", "bit_rate", "sample_rate", "channels", "frames", "duration"},
                "gop_table": {"entries", "sound"}}
STREAM_KEYS = {"name", "start", "header_start", "size", "present"}


def put32(data, at, value):
    return data[:at] + dpgfile.u32(value) + data[at + 4:]


def field(data, at):
    return int.from_bytes(data[at:at + 4], "little", signed=True)


# Each a sound file changed in one way, and the one problem that change makes.
AUDIO_AT, VIDEO_AT = 48, 48 + dpgfile.MP2_FRAME_SIZE * 56
PROBLEM_ROWS = [
    ("not-dpg", lambda d: b"XPG2" + d[4:]),
    ("not-dpg", lambda d: d[:3]),
    ("header-cut-short", lambda d: d[:30]),
    ("stream-cut-short", lambda d: d[:-4]),
    ("negative-size", lambda d: put32(d, 40, -8)[:-16]),
    ("trailing-bytes", lambda d: d + b"tail"),
    ("start-mismatch", lambda d: put32(d, 20, 52)),
    ("no-sequence-header", lambda d: d[:VIDEO_AT + 3] + b"\xb2" + d[VIDEO_AT + 4:]),
    ("no-audio-sync", lambda d: d[:AUDIO_AT] + b"\x00" + d[AUDIO_AT + 1:]),
    ("sample-rate-mismatch", lambda d: put32(d, 12, 48000)),
    ("frame-count-mismatch", lambda d: put32(d, 4, 47)),
    ("gop-table-invalid", lambda d: d[:-4] + dpgfile.u32(field(d, len(d) - 4) + 1)),
    ("gop-table-invalid", lambda d: put32(d[:-16] + d[-8:] + d[-16:-8], 40, 16)),
    ("duration-mismatch", lambda d: d[:8] + b"\x00\x0c" + d[10:]),
    ("audio-codec-unknown", lambda d: put32(d, 16, 1)),
]


class AnalysisTest(NativeCase):
    def analyze(self, *args):
        run = self.brenix(*args)
        return run, [json.loads(line) for line in run.stdout.splitlines()] if "--json" in args else None

    def assertSchema(self, report):
        self.assertEqual(set(report), SCHEMA)
        for part, keys in SCHEMA_PARTS.items():
            self.assertEqual(set(report[part]), keys, part)
        for stream in report["streams"]:
            self.assertEqual(set(stream), STREAM_KEYS)
        for problem in report["problems"]:
            self.assertEqual(set(problem), {"id", "text"})

    def test_a_sound_file_passes_and_says_what_it_holds(self):
        for magic in ["DPG0", "DPG1", "DPG2"]:
            with self.subTest(magic):
                source = self.write("sound.dpg", dpgfile.sound_clip(magic))
                self.assertEqual(self.brenix("--check", source).__dict__, {"code": 0, "stdout": "", "stderr": ""})
                run, [report] = self.analyze("--check", "--json", source)
                self.assertSchema(report)
                self.assertEqual((run.code, run.stderr, report["problems"]), (0, "", []))
                self.assertEqual(report["variant"], magic)
                self.assertEqual((report["video"], report["frames"], report["frame_rate"], report["sample_rate"]),
                                 ({"width": 256, "height": 192, "frame_rate": 24, "pictures": 48}, 48, 24, 32000))
                self.assertEqual(report["audio"], {"layer": 2, "bit_rate": 64000, "sample_rate": 32000,
                                                   "channels": 1, "frames": 56, "duration": 2.016})
                self.assertEqual([s["name"] for s in report["streams"]],
                                 ["audio", "video"] + (["gop_table"] if magic == "DPG2" else []))
                self.assertEqual(report["gop_table"], {"entries": 2, "sound": True} if magic == "DPG2" else
                                 {"entries": None, "sound": None})
                self.assertEqual(report["pixel_format"], None if magic == "DPG0" else 3)
                info = self.brenix("--info", source)
                self.assertEqual((info.code, info.stderr), (0, ""))
                self.assertIn("  problems: none\n", info.stdout)

    def test_each_problem_is_found_alone(self):
        sound = dpgfile.sound_clip("DPG2")
        for problem, change in PROBLEM_ROWS:
            with self.subTest(problem):
                source = self.write("clip.dpg", change(sound))
                run = self.brenix("--check", source)
                self.assertEqual((run.code, run.stdout), (1, ""))
                lines = run.stderr.splitlines()
                self.assertEqual([line.split(": ")[2] for line in lines], [problem], run.stderr)
                self.assertTrue(lines[0].startswith(f"brenix: {source}: {problem}: "))
                run, [report] = self.analyze("--check", "--json", source)
                self.assertSchema(report)
                self.assertEqual((run.code, run.stderr), (1, ""))
                self.assertEqual([p["id"] for p in report["problems"]], [problem])
                info = self.brenix("--info", source)
                self.assertEqual(info.code, 1 if problem == "not-dpg" else 0)
                self.assertIn(f"    {problem}: ", info.stdout)

    def test_a_stream_cut_short_is_worded_as_the_split_words_it(self):
        source = self.write("clip.dpg", dpgfile.sound_clip("DPG2")[:VIDEO_AT + 1000])
        run = self.brenix("--check", source)
        self.assertEqual(run.stderr.splitlines()[0],
                         f"brenix: {source}: stream-cut-short: the video stream has 1000 of 5032 bytes")

    def test_options_files_and_exit_status(self):
        sound = self.write("sound.dpg", dpgfile.sound_clip())
        bad = self.write("bad.dpg", b"XPG2")
        cases = [  # arguments, exit status, standard output starts, standard error starts
            (("--info",), 2, "", USAGE_START),
            (("--check", "--json"), 2, "", USAGE_START),
            (("--check", "--json", "--"), 2, "", USAGE_START),
            (("--info", "missing.dpg"), 1, "", "brenix: Cannot open input file! (missing.dpg: No such file"),
            (("--info", sound, bad), 1, sound + ": DPG2, ", ""),
            (("--check", sound, sound), 0, "", ""),
            (("--check", "--", sound), 0, "", ""),
            (("--check", sound, bad), 1, "", f"brenix: {bad}: not-dpg: "),
        ]
        for args, code, stdout, stderr in cases:
            with self.subTest(args):
                run = self.brenix(*args, cwd=self.dir)
                self.assertEqual(run.code, code)
                self.assertTrue(run.stdout.startswith(stdout), run.stdout)
                self.assertTrue(run.stderr.startswith(stderr), run.stderr)
        run, reports = self.analyze("--info", "--json", sound, bad)
        self.assertEqual([r["variant"] for r in reports], ["DPG2", None])

    def test_the_json_of_any_bytes_parses_and_has_every_key(self):
        sound = dpgfile.sound_clip()
        rng = random.Random(19)
        name = "odd \x1b\xff\"name\\.dpg"
        for i in range(150):
            data = bytearray(sound)
            for _ in range(rng.randrange(1, 8)):
                data[rng.randrange(len(data))] = rng.randrange(256)
            if i % 3 == 0:
                data = data[:rng.randrange(len(data))]
            if i % 5 == 0:
                data = bytes(rng.randrange(256) for _ in range(rng.randrange(100)))
            source = self.write(name, bytes(data))
            with self.subTest(i):
                run, [report] = self.analyze("--info", "--json", source)
                self.assertSchema(report)
                self.assertEqual(report["size"], len(data))
                self.assertEqual(report["file"], source.encode().decode("utf-8", "replace"))

    def test_a_short_input_splits_as_before_and_is_reported(self):
        sound = dpgfile.sound_clip()
        cases = [(sound[:4], "the header has 4 of 48 bytes"),
                 (sound[:30], "the header has 30 of 48 bytes"),
                 (sound[:VIDEO_AT + 1000], "the video stream has 1000 of 5032 bytes"),
                 (sound[:-4], "the GOP table has 12 of 16 bytes")]
        for data, reason in cases:
            with self.subTest(reason):
                self.old_outputs()
                source = self.write("clip.dpg", data)
                self.assertEqual(self.details(source, self.path("out") + "/"),
                                 [("Input file ends early!", source, reason)])
                self.assertEqual(self.read("out", "clip.mp2"), data[48:48 + len(AUDIO_OF_SOUND)])
                self.assertEqual(temporaries(self.path("out")), [])


class AllVariantsTest(NativeCase):
    def test_dpg3_splits_as_dpg2_and_dpg4_with_its_thumbnail(self):
        pixels, _ = dpgfile.thumbnail_pixels(5)
        for magic in ["DPG3", "DPG4"]:
            with self.subTest(magic):
                data = dpgfile.build(magic, AUDIO, VIDEO, GOP, 9, pixel_format=2, thumbnail=pixels)
                source = self.write(magic + ".dpg", data)
                self.assertEqual(self.details("--all-variants", source, self.path(magic) + "/"), [])
                new = expected_outputs(data)
                self.assertEqual(sorted(os.listdir(self.path(magic))), sorted(magic + ext for ext in new))
                for ext, whole in new.items():
                    self.assertEqual(self.read(magic, magic + ext), whole, ext)
                self.assertEqual(new[".fps"], dpgfile.stream_info(24, 32000, 2, 9))
                self.assertEqual(new[".m1v"], VIDEO)
                info = self.brenix("--info", source)
                self.assertIn(f"brenix --all-variants splits {magic} files", info.stdout)

    def test_a_short_dpg4_counts_its_thumbnail_as_header(self):
        data = dpgfile.build("DPG4", AUDIO, VIDEO, GOP, 9)[:1000]
        source = self.write("clip.dpg", data)
        self.assertEqual(self.details("--all-variants", "--", source, self.path("out") + "/"),
                         [("Input file ends early!", source, "the header has 1000 of 98356 bytes")])
        self.assertEqual(len(self.read("out", "clip.bmp")), 54 + 256 * 192 * 3)
        self.assertEqual(self.read("out", "clip.mp2"), b"")


NOBODY = 65534


def as_nobody(command):
    """Returns command so that it runs as another, unprivileged user."""
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]


class ReplaceTest(NativeCase):
    """What replacing an output keeps of the old file, and what this user may
    not replace, refused before anything is copied."""

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)  # another user may pass through
        self.clip()
        os.chmod(self.path("clip.dpg"), 0o644)

    def run_as(self, command, args):
        result = subprocess.run(command([BRENIX, *args]), capture_output=True, cwd=self.dir, timeout=60)
        return result.returncode, [LINE.fullmatch(line).groups() for line in result.stderr.decode().splitlines()]

    def test_a_replaced_file_keeps_its_mode_owner_acl_and_attributes(self):
        self.assertEqual(self.run_as(list, ["clip.dpg", "m/"]), (0, []))
        m = self.path("m")
        os.chmod(os.path.join(m, "clip.mp2"), 0o600)
        root = os.geteuid() == 0
        if root:
            os.chown(os.path.join(m, "clip.gop"), NOBODY, NOBODY)
        else:
            note("end-to-end: not root, so no file of another owner to keep")
        acl = subprocess.run(["setfacl", "-m", "u:nobody:rw", os.path.join(m, "clip.fps")], capture_output=True)
        try:
            os.setxattr(os.path.join(m, "clip.fps"), "user.k", b"v")
            xattrs = True
        except OSError:
            xattrs = False
            note("end-to-end: no user. extended attributes on this file system")
        for ext in OUTPUTS:  # older contents, to see each replaced
            with open(os.path.join(m, "clip" + ext), "r+b") as f:
                f.write(b"older")
        self.assertEqual(self.run_as(list, ["clip.dpg", "m/"]), (0, []))
        self.assertOutputs("m/clip")
        self.assertEqual(os.stat(os.path.join(m, "clip.mp2")).st_mode & 0o7777, 0o600)
        if root:
            gop = os.stat(os.path.join(m, "clip.gop"))
            self.assertEqual((gop.st_uid, gop.st_gid), (NOBODY, NOBODY))
        if acl.returncode == 0:
            shown = subprocess.run(["getfacl", "-c", os.path.join(m, "clip.fps")], capture_output=True,
                                   text=True, check=True).stdout
            self.assertIn("user:nobody:rw-", shown)
        if xattrs:
            self.assertEqual(os.getxattr(os.path.join(m, "clip.fps"), "user.k"), b"v")

    def test_what_this_user_may_not_replace_is_refused_before_any_copy(self):
        if os.geteuid() != 0:
            note("end-to-end: not root, so no second user for the refusals")
            return
        for name, mode in [("open", 0o777), ("sticky", 0o1777)]:
            os.makedirs(self.path(name))
            os.chmod(self.path(name), mode)
            for ext in [".mp2", ".m1v"]:
                self.write(os.path.join(name, "clip" + ext), b"root's")
            os.chmod(self.path(name, "clip.mp2"), 0o644)
            os.chmod(self.path(name, "clip.m1v"), 0o666)
        os.makedirs(self.path("readonly"))
        self.write("readonly/clip.mp2", b"writable")
        os.chmod(self.path("readonly", "clip.mp2"), 0o666)
        os.chmod(self.path("readonly"), 0o555)
        cases = [  # who runs, the output directory, the messages as (text, path, reason)
            (as_nobody, "open/", [(CANNOT_CREATE[".mp2"], "open/clip.mp2", "Permission denied")]),
            # The write check comes first; the sticky bit then keeps the 0666 file.
            (as_nobody, "sticky/", [(CANNOT_CREATE[".mp2"], "sticky/clip.mp2", "Permission denied"),
                                    (CANNOT_CREATE[".m1v"], "sticky/", "Operation not permitted")]),
            (as_user, "readonly", [(CANNOT_CREATE[ext], "readonly", "Permission denied")
                                   for ext in [".fps", ".mp2", ".m1v", ".gop"]]),
        ]
        for who, out_dir, messages in cases:
            with self.subTest(out_dir):
                self.assertEqual(self.run_as(who, ["clip.dpg", out_dir]), (1, messages))
                self.assertEqual(temporaries(self.path(out_dir)), [])
        self.assertEqual(self.read("open", "clip.mp2"), b"root's")
        self.assertEqual(self.read("open", "clip.m1v"), VIDEO)  # 0666: this user may write it
        self.assertEqual(self.read("sticky", "clip.m1v"), b"root's")
        self.assertEqual(self.read("sticky", "clip.gop"), GOP)

    def test_an_immutable_or_append_only_file_is_refused(self):
        self.assertEqual(self.run_as(list, ["clip.dpg", "attr/"]), (0, []))
        attr = self.path("attr")
        marked = [subprocess.run(["chattr", flag, os.path.join(attr, name)], capture_output=True).returncode
                  for flag, name in [("+i", "clip.mp2"), ("+a", "clip.m1v")]]
        self.addCleanup(subprocess.run, ["chattr", "-i", "-a", os.path.join(attr, "clip.mp2"),
                                         os.path.join(attr, "clip.m1v")], capture_output=True)
        if marked == [0, 0]:
            note("end-to-end: chattr +i and +a for the immutable and append-only files")
            env, refused = None, [".mp2", ".m1v"]
        else:
            note("end-to-end: the shim's statx reporting an immutable file, without chattr here")
            env, refused = {"LD_PRELOAD": SHIM, "BRENIX_STATX_IMMUTABLE": "clip.mp2"}, [".mp2"]
        self.assertEqual(self.details("clip.dpg", "attr/", cwd=self.dir, env=env),
                         [(CANNOT_CREATE[ext], "attr/clip" + ext, "Operation not permitted") for ext in refused])

    def test_a_link_fifo_or_hard_link_at_an_output_name(self):
        os.makedirs(self.path("links"))
        self.write("kept.bin", b"kept")
        os.chmod(self.path("kept.bin"), 0o600)
        os.symlink("../kept.bin", self.path("links", "clip.mp2"))
        os.mkfifo(self.path("links", "clip.m1v"), 0o600)
        self.write("links/clip.gop", b"older gop")
        os.link(self.path("links", "clip.gop"), self.path("other.gop"))
        self.assertEqual(self.details("clip.dpg", "links/", cwd=self.dir), [])
        self.assertOutputs("links/clip")
        for ext in [".mp2", ".m1v"]:  # new files with the default mode
            info = os.lstat(self.path("links", "clip" + ext))
            self.assertEqual(stat.S_IFMT(info.st_mode), stat.S_IFREG)
            self.assertEqual(info.st_mode & 0o777, 0o666 & ~current_umask())
        self.assertEqual((self.read("kept.bin"), self.read("other.gop")), (b"kept", b"older gop"))


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


AUDIO_OF_SOUND = dpgfile.mp2_audio(56)


if __name__ == "__main__":
    unittest.main()
