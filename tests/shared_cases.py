"""The behaviours both builds share, stated once. A suite mixes SharedCases
into its SplitterCase and supplies

    split(input, out_dir=None, limit_file_size=None, create_last=True)
        -> [message text, ...]

which runs its build on a local input path (with out_dir, a local directory,
as the output directory: ending in a separator, so that its last level is
created too, unless create_last is false), checks what that build
promises of every run (its exit code, the input untouched) and returns the
texts of the messages shown, in order, spelt as the message table has them.
It also says, in PARTIAL_OUTPUTS_STAY, whether an output that failed part way
keeps what was written (Windows) or leaves the name as it was (POSIX), and in
SHORT_INPUT_REPORTED whether an input that ends early is an error (POSIX) or
gives shorter streams without a message (Windows)."""

import os

import dpgfile
from splitter_case import AUDIO, GOP, INFO, SAMPLE, VIDEO

CANNOT_CREATE = {".fps": "Cannot create output FPS file!", ".bmp": "Cannot create output thumbnail file!",
                 ".mp2": "Cannot create output audio file!", ".m1v": "Cannot create output video file!",
                 ".gop": "Cannot create output GOP file!"}
CANNOT_WRITE = {ext: text.replace("create", "write") for ext, text in CANNOT_CREATE.items()}
OUTPUTS = {".fps": INFO, ".mp2": AUDIO, ".m1v": VIDEO, ".gop": GOP}  # what a DPG2 split writes


SHORT = "Input file ends early!"


class SharedCases:
    def short(self):
        """Returns the messages an input that ends early shows, all else well."""
        return [SHORT] if self.SHORT_INPUT_REPORTED else []

    def partial(self, written):
        """Returns what a new output that failed after `written` leaves."""
        return written if self.PARTIAL_OUTPUTS_STAY else None

    def test_the_bundled_sample_splits_into_its_streams(self):
        self.assertEqual(self.split(os.path.abspath(SAMPLE), self.dir), [])
        with open(SAMPLE, "rb") as f:
            data = f.read()
        audio, video, gop = self.read("sample.mp2"), self.read("sample.m1v"), self.read("sample.gop")
        self.assertEqual(data[:4] + data[48:], b"DPG2" + audio + video + gop)
        self.assertTrue(video.startswith(b"\x00\x00\x01\xb3"))  # an MPEG-1 sequence header
        self.assertEqual(gop, dpgfile.gop_table(video))
        self.assertEqual(self.read("sample.fps"), dpgfile.stream_info(24, 32000, 3, 48))

    def test_each_variant_splits_into_exact_streams(self):
        for magic in ["DPG0", "DPG1", "DPG2"]:
            with self.subTest(magic):
                self.write("stale.gop", b"left by an earlier run")
                # Bytes between the header and the audio go with the audio.
                self.write("stale.dpg", dpgfile.build(magic, AUDIO, VIDEO, GOP, 1234, 30, 32000,
                                                      7, between=b"pad"))
                self.assertEqual(self.split(self.path("stale.dpg")), [])
                dpg2 = magic == "DPG2"
                pixel_format = dpgfile.DPG0_PIXEL_FORMAT if magic == "DPG0" else 7
                self.assertOutputs("stale", b"pad" + AUDIO[:-3], AUDIO[-3:] + VIDEO[:-3],
                                   VIDEO[-3:] + GOP[:-3] if dpg2 else b"left by an earlier run",
                                   dpgfile.stream_info(30, 32000, pixel_format, 1234))

    def test_outputs_replace_older_files_in_a_new_output_directory(self):
        self.clip(frame_count=5)
        os.makedirs(self.path("out"))
        for ext in OUTPUTS:
            self.write("out/clip" + ext, b"x" * 20000)
        for out_dir in [self.path("out"), self.path("new", "deeper")]:
            with self.subTest(out_dir):
                self.assertEqual(self.split(self.path("clip.dpg"), out_dir), [])
                base = os.path.relpath(os.path.join(out_dir, "clip"), self.dir)
                self.assertOutputs(base, info=dpgfile.stream_info(24, 32000, 3, 5))

    def test_a_magic_alone_gives_empty_streams_and_a_zero_stream_info(self):
        for magic in ["DPG0", "DPG2"]:
            self.write("bare.dpg", magic.encode())
            self.assertEqual(self.split(self.path("bare.dpg")), self.short())
            pixel_format = dpgfile.DPG0_PIXEL_FORMAT if magic == "DPG0" else 0
            gop = None if magic == "DPG0" else b""  # no .gop at all for DPG0
            self.assertOutputs("bare", b"", b"", gop, dpgfile.stream_info(0, 0, pixel_format, 0))

    def test_a_short_name_gives_outputs_named_by_their_extension_only(self):
        self.clip("a.dp", magic="DPG0")
        self.assertEqual(self.split(self.path("a.dp")), [])
        self.assertEqual(self.read(".mp2"), AUDIO)

    def test_inputs_that_cannot_be_opened(self):
        os.makedirs(self.path("folder.dpg"))
        for name in ["missing.dpg", "folder.dpg"]:
            self.assertEqual(self.split(self.path(name), self.path("out")), ["Cannot open input file!"])
        self.assertFalse(os.path.exists(self.path("out")))

    def test_invalid_output_directories(self):
        self.clip()
        self.write("file", b"")
        for out_dir in [self.path("file"), self.path("a", "b")]:
            with self.subTest(out_dir):
                self.assertEqual(self.split(self.path("clip.dpg"), out_dir, create_last=False),
                                 ["Output directory is invalid!"])
        # The levels before the last are made; the last is only checked.
        self.assertTrue(os.path.isdir(self.path("a")))
        self.assertFalse(os.path.exists(self.path("a", "b")))
        self.assertEqual(sorted(os.listdir(self.dir)), ["a", "clip.dpg", "file"])

    def test_an_unknown_magic_is_named_and_nothing_is_written(self):
        cases = [(b"DPG3rest", "DPG3"), (b"DPG4" + bytes(200), "DPG4"), (b"dpg0", "dpg0"), (b"", ""),
                 (b"D\x00G2", "D")]
        for data, magic in cases:
            with self.subTest(magic):
                self.write("clip.dpg", data)
                self.assertEqual(self.split(self.path("clip.dpg"), self.path("levels")),
                                 ["Unknown input file format! (" + magic + ")"])
                self.assertEqual(os.listdir(self.path("levels")), [])

    def test_each_output_that_cannot_be_created_is_named_and_the_rest_are_whole(self):
        for blocked in OUTPUTS:
            text = CANNOT_CREATE[blocked]
            with self.subTest(blocked):
                out = self.path(blocked[1:])
                os.makedirs(os.path.join(out, "clip" + blocked))
                self.clip()
                self.assertEqual(self.split(self.path("clip.dpg"), out), [text])
                for ext, data in OUTPUTS.items():
                    if ext != blocked:
                        self.assertEqual(self.read(blocked[1:], "clip" + ext), data, ext)

    def test_an_output_that_names_the_input_leaves_it_alone(self):
        data = self.read(self.clip("clip.mp2"))
        self.assertEqual(self.split(self.path("clip.mp2")), [CANNOT_CREATE[".mp2"]])
        self.assertEqual(self.read("clip.mp2"), data)
        self.assertEqual(self.read("clip.m1v"), VIDEO)  # still starts on its own first byte
        self.assertEqual(self.read("clip.gop"), GOP)

    def test_a_read_only_output_is_kept_and_named(self):
        self.clip(magic="DPG1")
        os.chmod(self.write("clip.m1v", b"protected"), 0o444)
        self.assertEqual(self.split(self.path("clip.dpg")), [CANNOT_CREATE[".m1v"]])
        self.assertEqual(self.read("clip.m1v"), b"protected")
        self.assertEqual(self.read("clip.mp2"), AUDIO)

    def test_a_full_disk_names_exactly_the_short_files(self):
        # The limit lets base.fps and base.mp2 through, cuts base.m1v short and
        # leaves no room at all for base.gop.
        self.clip()
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("out"), limit_file_size=len(AUDIO)),
                         [CANNOT_WRITE[".m1v"]])
        self.assertEqual(self.read("out", "clip.mp2"), AUDIO)
        self.assertEqual(self.read("out", "clip.m1v"), self.partial(VIDEO[:len(AUDIO)]))
        self.assertEqual(self.read("out", "clip.gop"), GOP)

    def test_a_tiny_disk_fails_even_the_buffered_stream_info(self):
        self.clip()
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("out"), limit_file_size=5),
                         [CANNOT_WRITE[ext] for ext in OUTPUTS])
        self.assertEqual(self.read("out", "clip.fps"), self.partial(INFO[:5]))
        self.assertEqual(self.read("out", "clip.mp2"), self.partial(AUDIO[:5]))

    def test_an_input_the_system_cannot_read(self):
        # Reading /proc/self/mem from its start fails with EIO: a real read error.
        self.assertEqual(self.split("/proc/self/mem", self.path("out")), ["Cannot read input file!"])
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_a_frame_count_with_its_top_bit_set_is_unsigned_text(self):
        self.clip(magic="DPG1", frame_count=0xFFFFFFFF)
        self.assertEqual(self.split(self.path("clip.dpg")), [])
        self.assertEqual(self.read("clip.fps")[9:], b"4294967295")

    def test_huge_and_negative_lengths_stop_at_the_end_of_the_input(self):
        cases = [((0x7FFFFFFF, 5, 5), AUDIO + VIDEO, b"", b""),
                 ((0xFFFFFFFF, 0x80000000, 0x7FFFFFFF), b"", b"", AUDIO + VIDEO),
                 ((0, 0x7FFFFFFF, 3), b"", AUDIO + VIDEO, b"")]
        for sizes, audio, video, gop in cases:
            with self.subTest(sizes):
                self.write("clip.dpg", dpgfile.build("DPG2", AUDIO, VIDEO, sizes=sizes))
                self.assertEqual(self.split(self.path("clip.dpg")), self.short())
                self.assertOutputs("clip", audio, video, gop, dpgfile.stream_info(24, 32000, 3, 0))
