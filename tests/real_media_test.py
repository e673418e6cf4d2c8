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
        dpg2 = variant == "DPG2"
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


class NativeRealMediaTest(unittest.TestCase, RealMediaCase):
    def test_real_clips_split_into_their_encoded_streams(self):
        def split(source, out):
            result = subprocess.run([BRENIX, source, out], capture_output=True)
            self.assertEqual(result.returncode, 0)
            return result.stderr.decode().splitlines()

        self.check_variants(split)


if __name__ == "__main__":
    unittest.main()
