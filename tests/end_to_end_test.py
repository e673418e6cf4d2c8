"""Runs the built brenix on files made in a temporary directory and checks
the output bytes, what it says on standard error and its exit status."""

import os
import re
import subprocess
import unittest

import dpgfile
from shared_cases import CANNOT_CREATE, CANNOT_WRITE, SharedCases
from splitter_case import AUDIO, GOP, INFO, VIDEO, SplitterCase, as_user, file_size_limit

BRENIX = os.path.abspath(os.environ.get("BRENIX", "../build/brenix"))
SHIM = os.environ.get("BRENIX_FAULT_SHIM", "")
USAGE_START = "Usage: brenix [--] INPUT [OUTPUT_DIR]\n       brenix --help | --version\n\n"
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
            (("clip.dpg", "locked"), [(CANNOT_CREATE[ext], "locked/clip" + ext, "Permission denied")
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


class FaultShimTest(NativeCase):
    def test_a_failing_read_is_reported_and_ends_the_run(self):
        self.clip()
        cases = [(20, {}),
                 (48 + 100, {".fps": INFO}),
                 (48 + len(AUDIO) + 10, {".fps": INFO, ".mp2": AUDIO})]
        for after, outputs in cases:
            with self.subTest(after):
                out = self.path(str(after))
                self.assertEqual(self.split(self.path("clip.dpg"), out, env={
                    "LD_PRELOAD": SHIM, "BRENIX_FAIL_READ_AFTER": str(after)}), ["Cannot read input file!"])
                self.assertEqual(sorted(os.listdir(out)), sorted("clip" + e for e in outputs))
                for ext, data in outputs.items():
                    self.assertEqual(self.read(str(after), "clip" + ext), data, ext)

    def test_an_allocation_that_fails_is_named_and_writes_nothing(self):
        self.clip()
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("out"),
                                    env={"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALLOC": "4096"}),
                         ["Cannot allocate 4096 bytes!"])
        self.assertEqual(os.listdir(self.path("out")), [])


if __name__ == "__main__":
    unittest.main()
