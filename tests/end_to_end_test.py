"""Runs the built brenix on files made in a temporary directory and checks
the output bytes, what it says on standard error and its exit code."""

import os
import subprocess
import unittest

import dpgfile
from shared_cases import CANNOT_CREATE, SharedCases
from splitter_case import AUDIO, GOP, VIDEO, SplitterCase, file_size_limit

BRENIX = os.path.abspath(os.environ.get("BRENIX", "../build/brenix"))
SHIM = os.environ.get("BRENIX_FAULT_SHIM", "")
USAGE = ("Tevanox v1.004: Splits a DPG video file into its streams.\n\n"
         "Usage: brenix <input.dpg> [output directory]\n\n")


class Run:
    def __init__(self, result):
        self.code = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr.decode("latin-1")


class NativeCase(SplitterCase):
    def brenix(self, *args, env=None, cwd=None, limit_file_size=None):
        """Runs brenix; checks exit code 0, an empty standard output and that
        the input (args[0], when it is a file) is untouched."""
        source = os.path.join(cwd or "", args[0]) if args else ""
        before = self.snapshot(source)
        result = subprocess.run([BRENIX, *args], capture_output=True, cwd=cwd, timeout=60,
                                env={**os.environ, **(env or {})},
                                preexec_fn=file_size_limit(limit_file_size))
        run = Run(result)
        self.assertEqual(run.code, 0)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(self.snapshot(source), before, "the input changed")
        return run

    def split(self, source, out_dir=None, limit_file_size=None, create_last=True, env=None):
        args = [source] if out_dir is None else [source, out_dir + ("/" if create_last else "")]
        return messages(self.brenix(*args, limit_file_size=limit_file_size, env=env))


def messages(run):
    """Returns the texts of the messages a run wrote to standard error."""
    texts = []
    for line in run.stderr.splitlines():
        assert line.startswith("Error: "), line
        texts.append(line[len("Error: "):])
    return texts


class SharedTest(NativeCase, SharedCases):
    pass


class CommandLineTest(NativeCase):
    def test_without_an_input_path_only_the_usage_is_shown(self):
        for args in [(), ("",), ("", self.dir + "/new/")]:
            run = self.brenix(*args, cwd=self.dir)
            self.assertTrue(run.stderr.startswith(USAGE), run.stderr)
            self.assertTrue(run.stderr.endswith("the input file.\n"))
            self.assertEqual(os.listdir(self.dir), [])

    def test_a_third_parameter_is_ignored(self):
        self.write("clip.dpg", dpgfile.build("DPG1", AUDIO, VIDEO))
        run = self.brenix(self.path("clip.dpg"), self.dir + "/out/", "extra", "more")
        self.assertEqual(run.stderr, "")
        self.assertEqual(self.read("out/clip.mp2"), AUDIO)


class PosixPathTest(NativeCase):
    def test_a_name_without_a_separator_has_no_output_directory(self):
        self.clip()
        self.assertEqual(messages(self.brenix("clip.dpg", cwd=self.dir)), ["Output directory is invalid!"])
        self.assertEqual(os.listdir(self.dir), ["clip.dpg"])

    def test_a_hard_link_to_the_input_is_the_input(self):
        data = dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9)
        self.write("clip.mp2", data)
        os.link(self.path("clip.mp2"), self.path("clip.m1v"))
        self.assertEqual(self.split(self.path("clip.mp2")), [CANNOT_CREATE[".mp2"], CANNOT_CREATE[".m1v"]])
        self.assertEqual(self.read("clip.mp2"), data)
        self.assertEqual(self.read("clip.gop"), GOP)

    def test_a_magic_byte_above_0x7f_is_shown_as_it_is(self):
        self.write("clip.dpg", b"\xc4PG0")
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("levels")),
                         ["Unknown input file format! (\xc4PG0)"])


class FaultShimTest(NativeCase):
    def test_a_failing_read_is_reported_and_ends_the_run(self):
        self.clip()
        info = dpgfile.stream_info(24, 32000, 3, 9)
        cases = [(20, {}),
                 (48 + 100, {".fps": info, ".mp2": AUDIO[:100]}),
                 (48 + len(AUDIO) + 10, {".fps": info, ".mp2": AUDIO, ".m1v": VIDEO[:10]})]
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
