"""Runs the built brenix on files made in a temporary directory and checks
the output bytes, what it says on standard error and its exit code."""

import os
import subprocess
import unittest

from splitter_case import AUDIO, GOP, VIDEO, SplitterCase, file_size_limit  # first: it finds scripts/
import dpgfile

BRENIX = os.path.abspath(os.environ.get("BRENIX", "../build/brenix"))
SHIM = os.environ.get("BRENIX_FAULT_SHIM", "")
USAGE = ("Tevanox v1.004: Splits a DPG video file into its streams.\n\n"
         "Usage: brenix <input.dpg> [output directory]\n\n")


def error(text):
    return "Error: " + text + "\n"


class Run:
    def __init__(self, result):
        self.code = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr.decode("latin-1")


class SplitterTest(SplitterCase):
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

    def assertMessages(self, run, *texts):
        self.assertEqual(run.stderr, "".join(error(t) for t in texts))


class SampleTest(SplitterTest):
    def test_the_bundled_sample_splits_into_its_streams(self):
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "sample.dpg")
        self.assertEqual(self.brenix(sample, self.dir + "/").stderr, "")
        with open(sample, "rb") as f:
            data = f.read()
        audio, video, gop = self.read("sample.mp2"), self.read("sample.m1v"), self.read("sample.gop")
        self.assertEqual(data[:4] + data[48:], b"DPG2" + audio + video + gop)
        self.assertTrue(video.startswith(b"\x00\x00\x01\xb3"))  # an MPEG-1 sequence header
        self.assertEqual(gop, dpgfile.gop_table(video))
        self.assertEqual(self.read("sample.fps"), dpgfile.stream_info(24, 32000, 3, 48))


class CommandLineTest(SplitterTest):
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


class SuccessTest(SplitterTest):
    def test_each_variant_splits_into_exact_streams(self):
        for magic in ["DPG0", "DPG1", "DPG2"]:
            with self.subTest(magic):
                self.write("stale.gop", b"left by an earlier run")
                # Bytes between the header and the audio go with the audio.
                self.write("stale.dpg", dpgfile.build(magic, AUDIO, VIDEO, GOP, 1234, 24, 32000,
                                                      7, between=b"pad"))
                run = self.brenix(self.path("stale.dpg"))
                self.assertEqual(run.stderr, "")
                dpg2 = magic == "DPG2"
                pixel_format = dpgfile.DPG0_PIXEL_FORMAT if magic == "DPG0" else 7
                self.assertOutputs("stale", b"pad" + AUDIO[:-3], AUDIO[-3:] + VIDEO[:-3],
                                   VIDEO[-3:] + GOP[:-3] if dpg2 else b"left by an earlier run",
                                   dpgfile.stream_info(24, 32000, pixel_format, 1234))

    def test_outputs_replace_older_files_in_a_new_output_directory(self):
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 5))
        os.makedirs(self.path("out"))
        for ext in [".mp2", ".m1v", ".gop", ".fps"]:
            self.write("out/clip" + ext, b"x" * 20000)
        for out_dir in [self.path("out"), self.path("out") + "/", self.path("new", "deeper") + "/"]:
            with self.subTest(out_dir):
                self.assertEqual(self.brenix(self.path("clip.dpg"), out_dir).stderr, "")
                base = os.path.relpath(os.path.join(out_dir, "clip"), self.dir)
                self.assertOutputs(base, AUDIO, VIDEO, GOP, dpgfile.stream_info(24, 32000, 3, 5))

    def test_a_magic_alone_gives_empty_streams_and_a_zero_stream_info(self):
        for magic in ["DPG0", "DPG2"]:
            self.write("bare.dpg", magic.encode())
            self.assertEqual(self.brenix(self.path("bare.dpg")).stderr, "")
            self.assertEqual(self.read("bare.mp2"), b"")
            self.assertEqual(self.read("bare.m1v"), b"")
            pixel_format = dpgfile.DPG0_PIXEL_FORMAT if magic == "DPG0" else 0
            self.assertEqual(self.read("bare.fps"), dpgfile.stream_info(0, 0, pixel_format, 0))
        self.assertEqual(self.read("bare.gop"), b"")

    def test_a_short_name_gives_outputs_named_by_their_extension_only(self):
        self.write("a.dp", dpgfile.build("DPG0", AUDIO, VIDEO))
        self.assertEqual(self.brenix(self.path("a.dp")).stderr, "")
        self.assertEqual(self.read(".mp2"), AUDIO)


class FailureTest(SplitterTest):
    def test_inputs_that_cannot_be_opened(self):
        os.makedirs(self.path("folder.dpg"))
        for name in ["missing.dpg", "folder.dpg"]:
            self.assertMessages(self.brenix(self.path(name), self.dir + "/out/"),
                                "Cannot open input file!")
        self.assertFalse(os.path.exists(self.path("out")))

    def test_invalid_output_directories(self):
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP))
        self.write("file", b"")
        cases = [
            (("clip.dpg",), self.dir),              # no separator: empty output directory
            ((self.path("clip.dpg"), self.path("file")), None),
            ((self.path("clip.dpg"), self.path("a", "b")), None),  # last level never created
        ]
        for args, cwd in cases:
            with self.subTest(args):
                self.assertMessages(self.brenix(*args, cwd=cwd), "Output directory is invalid!")
        self.assertTrue(os.path.isdir(self.path("a")))
        self.assertFalse(os.path.exists(self.path("a", "b")))
        self.assertEqual(sorted(os.listdir(self.dir)), ["a", "clip.dpg", "file"])

    def test_an_unknown_magic_is_named_and_nothing_is_written(self):
        cases = [(b"DPG3rest", "DPG3"), (b"dpg0", "dpg0"), (b"", ""), (b"D\x00G2", "D"),
                 (b"\xc4PG0", "\xc4PG0")]
        for data, magic in cases:
            with self.subTest(magic):
                self.write("clip.dpg", data)
                run = self.brenix(self.path("clip.dpg"), self.dir + "/levels/")
                self.assertMessages(run, "Unknown input file format! (" + magic + ")")
                self.assertEqual(os.listdir(self.path("levels")), [])

    def test_each_output_that_cannot_be_created_is_named_and_the_rest_are_whole(self):
        info = dpgfile.stream_info(24, 32000, 3, 9)
        outputs = {".fps": ("Cannot create output FPS file!", info),
                   ".mp2": ("Cannot create output audio file!", AUDIO),
                   ".m1v": ("Cannot create output video file!", VIDEO),
                   ".gop": ("Cannot create output GOP file!", GOP)}
        for blocked, (text, _) in outputs.items():
            with self.subTest(blocked):
                out = os.path.join(self.dir, blocked[1:])
                os.makedirs(os.path.join(out, "clip" + blocked))
                self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9))
                self.assertMessages(self.brenix(self.path("clip.dpg"), out), text)
                for ext, (_, data) in outputs.items():
                    if ext != blocked:
                        self.assertEqual(self.read(blocked[1:] + "/clip" + ext), data, ext)

    def test_an_output_that_names_the_input_leaves_it_alone(self):
        data = dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9)
        self.write("clip.mp2", data)
        os.link(self.path("clip.mp2"), self.path("clip.m1v"))
        run = self.brenix(self.path("clip.mp2"))
        self.assertMessages(run, "Cannot create output audio file!", "Cannot create output video file!")
        self.assertEqual(self.read("clip.mp2"), data)
        self.assertEqual(self.read("clip.gop"), GOP)

    def test_a_read_only_output_is_kept_and_named(self):
        self.write("clip.dpg", dpgfile.build("DPG1", AUDIO, VIDEO))
        os.chmod(self.write("clip.m1v", b"protected"), 0o444)
        run = self.brenix(self.path("clip.dpg"))
        self.assertMessages(run, "Cannot create output video file!")
        self.assertEqual(self.read("clip.m1v"), b"protected")
        self.assertEqual(self.read("clip.mp2"), AUDIO)


class MendedFaultTest(SplitterTest):
    def test_a_full_disk_names_exactly_the_short_files(self):
        # The limit lets base.fps and base.mp2 through, cuts base.m1v short and
        # leaves no room at all for base.gop.
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9))
        run = self.brenix(self.path("clip.dpg"), self.dir + "/out/", limit_file_size=len(AUDIO))
        self.assertMessages(run, "Cannot write output video file!")
        self.assertEqual(self.read("out/clip.mp2"), AUDIO)
        self.assertEqual(self.read("out/clip.m1v"), VIDEO[:len(AUDIO)])
        self.assertEqual(self.read("out/clip.gop"), GOP)

    def test_a_tiny_disk_fails_even_the_buffered_stream_info(self):
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9))
        run = self.brenix(self.path("clip.dpg"), self.dir + "/out/", limit_file_size=5)
        self.assertMessages(run, "Cannot write output FPS file!", "Cannot write output audio file!",
                            "Cannot write output video file!", "Cannot write output GOP file!")
        # What did fit stays on disk.
        self.assertEqual(self.read("out/clip.fps"), dpgfile.stream_info(24, 32000, 3, 9)[:5])
        self.assertEqual(self.read("out/clip.mp2"), AUDIO[:5])

    def test_a_failing_read_is_reported_and_ends_the_run(self):
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9))
        info = dpgfile.stream_info(24, 32000, 3, 9)
        cases = [(20, {}),
                 (48 + 100, {".fps": info, ".mp2": AUDIO[:100]}),
                 (48 + len(AUDIO) + 10, {".fps": info, ".mp2": AUDIO, ".m1v": VIDEO[:10]})]
        for after, outputs in cases:
            with self.subTest(after):
                out = self.path(str(after))
                run = self.brenix(self.path("clip.dpg"), out + "/", env={
                    "LD_PRELOAD": SHIM, "BRENIX_FAIL_READ_AFTER": str(after)})
                self.assertMessages(run, "Cannot read input file!")
                self.assertEqual(sorted(os.listdir(out)), sorted("clip" + e for e in outputs))
                for ext, data in outputs.items():
                    self.assertEqual(self.read(str(after), "clip" + ext), data, ext)

    def test_an_input_the_system_cannot_read(self):
        # Reading /proc/self/mem from its start fails with EIO: a real read error.
        run = self.brenix("/proc/self/mem", self.dir + "/out/")
        self.assertMessages(run, "Cannot read input file!")
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_an_allocation_that_fails_is_named_and_writes_nothing(self):
        self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, GOP, 9))
        run = self.brenix(self.path("clip.dpg"), self.dir + "/out/",
                          env={"LD_PRELOAD": SHIM, "BRENIX_FAIL_CALLOC": "4096"})
        self.assertMessages(run, "Cannot allocate 4096 bytes!")
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_a_frame_count_with_its_top_bit_set_is_unsigned_text(self):
        self.write("clip.dpg", dpgfile.build("DPG1", AUDIO, VIDEO, frame_count=0xFFFFFFFF))
        self.assertEqual(self.brenix(self.path("clip.dpg")).stderr, "")
        self.assertEqual(self.read("clip.fps")[9:], b"4294967295")

    def test_huge_and_negative_lengths_stop_at_the_end_of_the_input(self):
        cases = [((0x7FFFFFFF, 5, 5), AUDIO + VIDEO, b"", b""),
                 ((0xFFFFFFFF, 0x80000000, 0x7FFFFFFF), b"", b"", AUDIO + VIDEO),
                 ((0, 0x7FFFFFFF, 3), b"", AUDIO + VIDEO, b"")]
        for sizes, audio, video, gop in cases:
            with self.subTest(sizes):
                self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, sizes=sizes))
                self.assertEqual(self.brenix(self.path("clip.dpg")).stderr, "")
                self.assertOutputs("clip", audio, video, gop, dpgfile.stream_info(24, 32000, 3, 0))


if __name__ == "__main__":
    unittest.main()
