"""Builds DPG containers byte by byte, for tests and the bundled sample."""

import struct

HEADER_SIZE = {"DPG0": 36, "DPG1": 40, "DPG2": 48}
DPG0_PIXEL_FORMAT = 0x00030000


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def build(magic, audio=b"", video=b"", gop=b"", frame_count=0, frame_rate=24,
          sample_rate=32000, pixel_format=3, sizes=None, between=b""):
    """Returns a DPG file: header, then audio, video and (DPG2) GOP table.

    sizes overrides the (audio, video, gop) lengths written into the header;
    between is put between the header and the audio stream."""
    audio_size, video_size, gop_size = sizes or (len(audio), len(video), len(gop))
    header_size = HEADER_SIZE.get(magic, 48)
    audio_start = header_size + len(between)
    video_start = audio_start + len(audio)
    gop_start = video_start + len(video)
    # Offsets 16, 20, 28 and (DPG2) 36 hold stream positions the splitter
    # never reads; filling them keeps the file plausible for other readers.
    header = (magic.encode("latin-1") + u32(frame_count) + b"\x00" + bytes([frame_rate])
              + b"\x00\x00" + u32(sample_rate) + u32(0) + u32(audio_start)
              + u32(audio_size) + u32(video_start) + u32(video_size))
    if magic == "DPG1":
        header += u32(pixel_format)
    elif magic == "DPG2":
        header += u32(gop_start) + u32(gop_size) + u32(pixel_format)
    return header + between + audio + video + gop


def stream_info(frame_rate, sample_rate, pixel_format, frame_count):
    """Returns the bytes the splitter writes to base.fps."""
    return (bytes([frame_rate]) + u32(sample_rate) + u32(pixel_format)
            + str(frame_count & 0xFFFFFFFF).encode("ascii"))


def gop_table(video):
    """Returns the GOP table of an MPEG-1 video stream: for each GOP start
    code, the number of pictures before it and its byte offset, as 32-bit
    little-endian values."""
    table = b""
    pictures = 0
    pos = video.find(b"\x00\x00\x01")
    while pos >= 0 and pos + 3 < len(video):
        code = video[pos + 3]
        if code == 0xB8:
            table += u32(pictures) + u32(pos)
        elif code == 0x00:
            pictures += 1
        pos = video.find(b"\x00\x00\x01", pos + 3)
    return table
