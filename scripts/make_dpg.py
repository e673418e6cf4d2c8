#!/usr/bin/env python3
"""Encodes a short test clip with ffmpeg (MPEG-1 video 256x192, MP2 audio at
32 kHz) and writes it as a DPG container.

    make_dpg.py OUTPUT.dpg [--variant DPG2] [--seconds 2] [--streams DIR]

With --streams the encoded streams are also kept in DIR as video.m1v,
audio.mp2 and (DPG2) gop.bin, with the header values in info.txt."""

import argparse
import os
import subprocess
import tempfile

import dpgfile

WIDTH, HEIGHT, FPS, SAMPLE_RATE = 256, 192, 24, 32000
PIXEL_FORMAT = 3


def encode(workdir, seconds):
    video = os.path.join(workdir, "video.m1v")
    audio = os.path.join(workdir, "audio.mp2")
    common = ["ffmpeg", "-nostdin", "-loglevel", "error", "-y"]
    subprocess.run(common + ["-f", "lavfi", "-i", f"testsrc=size={WIDTH}x{HEIGHT}:rate={FPS}:duration={seconds}",
                             "-c:v", "mpeg1video", "-b:v", "256k", "-g", "12", "-bf", "0",
                             "-flags", "+bitexact", "-f", "mpeg1video", video], check=True)
    subprocess.run(common + ["-f", "lavfi", "-i", f"sine=frequency=440:sample_rate={SAMPLE_RATE}:duration={seconds}",
                             "-c:a", "mp2", "-b:a", "64k", "-ac", "1", "-flags", "+bitexact",
                             "-f", "mp2", audio], check=True)
    with open(video, "rb") as v, open(audio, "rb") as a:
        return v.read(), a.read()


def picture_count(video):
    count, pos = 0, video.find(b"\x00\x00\x01\x00")
    while pos >= 0:
        count += 1
        pos = video.find(b"\x00\x00\x01\x00", pos + 4)
    return count


def make_clip(path, variant="DPG2", seconds=2):
    """Encodes a clip, writes it to path as variant (a DPG4 with a drawn
    thumbnail) and returns what went in: the video, audio and GOP table
    bytes, the header values and the thumbnail as 8-bit RGB rows."""
    with tempfile.TemporaryDirectory() as workdir:
        video, audio = encode(workdir, seconds)
    gop = dpgfile.gop_table(video) if variant in ("DPG2", "DPG3", "DPG4") else b""
    frames = picture_count(video)
    pixels, rgb = dpgfile.thumbnail_pixels()
    with open(path, "wb") as f:
        f.write(dpgfile.build(variant, audio, video, gop, frames, FPS, SAMPLE_RATE, PIXEL_FORMAT,
                              thumbnail=pixels))
    return {"video": video, "audio": audio, "gop": gop, "frames": frames, "fps": FPS,
            "sample_rate": SAMPLE_RATE, "pixel_format": PIXEL_FORMAT, "thumbnail_rgb": rgb}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--variant", default="DPG2", choices=["DPG0", "DPG1", "DPG2", "DPG3", "DPG4"])
    parser.add_argument("--seconds", type=float, default=2)
    parser.add_argument("--streams")
    args = parser.parse_args()
    clip = make_clip(args.output, args.variant, args.seconds)
    if args.streams:
        os.makedirs(args.streams, exist_ok=True)
        for name, key in [("video.m1v", "video"), ("audio.mp2", "audio"), ("gop.bin", "gop")]:
            with open(os.path.join(args.streams, name), "wb") as f:
                f.write(clip[key])
        with open(os.path.join(args.streams, "info.txt"), "w") as f:
            f.write("frames={frames} fps={fps} sample_rate={sample_rate} pixel_format={pixel_format}\n".format(**clip))


if __name__ == "__main__":
    main()
