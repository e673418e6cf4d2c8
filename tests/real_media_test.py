"""Real clips: encodes them with ffmpeg, writes them as DPG0, DPG1 and DPG2,
splits them with brenix and checks the streams against what was encoded and
against what ffprobe reads in them."""

import json
import os
import subprocess
import tempfile
import unittest

import dpgfile
import make_dpg

BRENIX = os.path.abspath(os.environ.get("BRENIX", "../build/brenix"))


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-of", "json", path],
                            capture_output=True, text=True, check=True)
    return json.loads(result.stdout)["streams"][0]


class RealMediaCase:
    """Checks shared by the native and the wine runs; split(source, out_dir)
    runs the program and returns what it showed."""

    def check_variants(self, split):
        with tempfile.TemporaryDirectory() as tmp:
            for variant in ["DPG0", "DPG1", "DPG2"]:
                with self.subTest(variant):
                    source = os.path.join(tmp, variant.lower() + ".dpg")
                    clip = make_dpg.make_clip(source, variant, seconds=3)
                    out = os.path.join(tmp, variant)
                    os.makedirs(out)
                    self.assertEqual(split(source, out), [])
                    base = os.path.join(out, variant.lower())
                    self.check_outputs(base, clip, variant)

    def check_outputs(self, base, clip, variant):
        def read(ext):
            with open(base + ext, "rb") as f:
                return f.read()

        self.assertEqual(read(".m1v"), clip["video"])
        self.assertEqual(read(".mp2"), clip["audio"])
        pixel_format = dpgfile.DPG0_PIXEL_FORMAT if variant == "DPG0" else clip["pixel_format"]
        self.assertEqual(read(".fps"), dpgfile.stream_info(clip["fps"], clip["sample_rate"],
                                                           pixel_format, clip["frames"]))
        dpg2 = variant in ("DPG2", "DPG3", "DPG4")
        self.assertEqual(os.path.exists(base + ".gop"), dpg2)
        if dpg2:
            self.assertEqual(read(".gop"), clip["gop"])
            self.assertEqual(len(clip["gop"]), 8 * 6)  # 3 s at 24 fps, a GOP every 12 frames
        video = probe(base + ".m1v")
        self.assertEqual((video["codec_name"], video["width"], video["height"]), ("mpeg1video", 256, 192))
        self.assertEqual(int(video["nb_read_frames"]), clip["frames"])
        self.assertEqual(clip["frames"], 3 * 24)
        audio = probe(base + ".mp2")
        self.assertEqual((audio["codec_name"], audio["sample_rate"]), ("mp2", "32000"))


def probe_all(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format",
                             "-of", "json", path], capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


class NativeAnalysisTest(unittest.TestCase):
    """--info and --check on real clips agree with ffprobe, and the command
    --info gives makes a file ffprobe reads."""

    def test_info_agrees_with_ffprobe_and_its_command_makes_a_playable_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            for variant in ["DPG0", "DPG2"]:
                with self.subTest(variant):
                    source = os.path.join(tmp, variant.lower() + ".dpg")
                    make_dpg.make_clip(source, variant, seconds=3)
                    check = subprocess.run([BRENIX, "--check", source], capture_output=True, text=True)
                    self.assertEqual((check.returncode, check.stderr), (0, ""))
                    report = json.loads(subprocess.run([BRENIX, "--info", "--json", source], capture_output=True,
                                                       text=True, check=True).stdout)
                    self.assertEqual(subprocess.run([BRENIX, source], capture_output=True).returncode, 0)
                    base = source[:-4]
                    video, audio = probe(base + ".m1v"), probe(base + ".mp2")
                    self.assertEqual((report["video"]["width"], report["video"]["height"]),
                                     (video["width"], video["height"]))
                    num, den = map(int, video["r_frame_rate"].split("/"))
                    self.assertAlmostEqual(report["video"]["frame_rate"], num / den)
                    self.assertEqual(report["video"]["pictures"], int(video["nb_read_frames"]))
                    self.assertEqual(report["audio"]["sample_rate"], int(audio["sample_rate"]))
                    self.assertEqual(report["audio"]["frames"], int(audio["nb_read_frames"]))
                    self.assertAlmostEqual(report["audio"]["duration"], float(audio["duration"]), delta=0.03)
                    info = subprocess.run([BRENIX, "--info", source], capture_output=True, text=True,
                                          check=True).stdout
                    command = [line for line in info.splitlines() if line.startswith("  play: ")]
                    self.assertEqual(len(command), 1, info)
                    subprocess.run(command[0][len("  play: "):] + " -loglevel error -y", shell=True, check=True)
                    muxed = probe_all(base + ".mpg")
                    kinds = sorted(stream["codec_type"] for stream in muxed["streams"])
                    self.assertEqual(kinds, ["audio", "video"])
                    # As long as the longer of its streams, to a frame.
                    longer = max(report["video"]["pictures"] / report["video"]["frame_rate"],
                                 report["audio"]["duration"])
                    self.assertAlmostEqual(float(muxed["format"]["duration"]), longer,
                                           delta=1 / report["video"]["frame_rate"])


class NativeAllVariantsTest(unittest.TestCase, RealMediaCase):
    def test_a_real_dpg4_splits_with_its_thumbnail_as_a_bmp(self):
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "dpg4.dpg")
            clip = make_dpg.make_clip(source, "DPG4", seconds=3)
            out = os.path.join(tmp, "out")
            result = subprocess.run([BRENIX, "--all-variants", source, out + "/"], capture_output=True)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            base = os.path.join(out, "dpg4")
            self.check_outputs(base, clip, "DPG4")
            identify = subprocess.run(["identify", "-format", "%m %wx%h", base + ".bmp"], capture_output=True,
                                      text=True, check=True)
            self.assertEqual(identify.stdout, "BMP3 256x192")  # BMP3: a BITMAPINFOHEADER
            pixels = subprocess.run(["convert", base + ".bmp", "-depth", "8", "rgb:-"], capture_output=True,
                                    check=True).stdout
            self.assertEqual(pixels, clip["thumbnail_rgb"])


class NativeRealMediaTest(unittest.TestCase, RealMediaCase):
    def test_real_clips_split_into_their_encoded_streams(self):
        def split(source, out):
            result = subprocess.run([BRENIX, source, out], capture_output=True)
            self.assertEqual(result.returncode, 0)
            return result.stderr.decode().splitlines()

        self.check_variants(split)


if __name__ == "__main__":
    unittest.main()
