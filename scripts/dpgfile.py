"""Builds DPG containers byte by byte, for tests and the bundled sample."""

import struct

THUMBNAIL_SIZE = 256 * 192 * 2
HEADER_SIZE = {"DPG0": 36, "DPG1": 40, "DPG2": 48, "DPG3": 48, "DPG4": 48 + 4 + THUMBNAIL_SIZE}
DPG0_PIXEL_FORMAT = 0x00030000


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def build(magic, audio=b"", video=b"", gop=b"", frame_count=0, frame_rate=24,
          sample_rate=32000, pixel_format=3, sizes=None, between=b"", thumbnail=None):
    """Returns a DPG file: header (for DPG4 with "THM0" and the thumbnail,
    black unless given), then audio, video and (DPG2 to DPG4) GOP table.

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
    elif magic in ("DPG2", "DPG3", "DPG4"):
        header += u32(gop_start) + u32(gop_size) + u32(pixel_format)
    if magic == "DPG4":
        header += b"THM0" + (thumbnail if thumbnail is not None else bytes(THUMBNAIL_SIZE))
    return header + between + audio + video + gop


def thumbnail_pixels(seed=0):
    """Returns a drawn 256x192 thumbnail as a DPG4 holds it (16-bit pixels
    1<<15 | b5<<10 | g5<<5 | r5, rows from the top) and the same as rows of
    8-bit RGB from the top, as a BMP reader shows it."""
    pixels, rgb = bytearray(), bytearray()
    for y in range(192):
        for x in range(256):
            r, g, b = (x + seed) % 32, (y + seed) % 32, (x ^ y) % 32
            pixels += struct.pack("<H", 1 << 15 | b << 10 | g << 5 | r)
            rgb += bytes((v << 3) | (v >> 2) for v in (r, g, b))
    return bytes(pixels), bytes(rgb)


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


# A layer II frame header: MPEG-1, no CRC, 64 kbit/s, 32 kHz, mono; its
# frame is 144 * 64000 / 32000 = 288 bytes long.
MP2_FRAME_HEADER = b"\xff\xfd\x48\xc0"
MP2_FRAME_SIZE = 288


def mp2_audio(frames):
    """Returns frames layer II frames of silence."""
    return (MP2_FRAME_HEADER + bytes(MP2_FRAME_SIZE - 4)) * frames


def mpeg1_video(gops, pictures_per_gop):
    """Returns an MPEG-1 video stream of 256x192 at 24 fps: each GOP opens
    with a sequence header and a GOP header, and its pictures carry bytes that
    hold no start code."""
    sequence = b"\x00\x00\x01\xb3" + b"\x10\x00\xc0\x12" + b"\xff\xff\xe0\x18"
    picture = b"\x00\x00\x01\x00" + bytes(range(2, 102))
    gop = b"\x00\x00\x01\xb8" + b"\x00\x08\x00\x00"
    return (sequence + gop + picture * pictures_per_gop) * gops


def sound_clip(magic="DPG2"):
    """Returns a DPG file that every check passes: 48 pictures at 24 fps and
    56 MP2 frames at 32 kHz, two seconds each."""
    video = mpeg1_video(2, 24)
    gop = gop_table(video) if magic in ("DPG2", "DPG3", "DPG4") else b""
    return build(magic, mp2_audio(56), video, gop, frame_count=48, frame_rate=24, sample_rate=32000)


def thumbnail_bmp(pixels):
    """Returns the BMP the splitter writes for a DPG4 thumbnail: a 54-byte
    header, 24 bits, rows from the bottom, blue, green, red."""
    rows = []
    for y in range(192):
        row = bytearray()
        for x in range(256):
            (pixel,) = struct.unpack_from("<H", pixels, 2 * (y * 256 + x))
            for shift in (10, 5, 0):
                v = (pixel >> shift) & 31
                row.append((v << 3) | (v >> 2))
        rows.append(bytes(row))
    body = b"".join(reversed(rows))
    header = (b"BM" + u32(54 + len(body)) + u32(0) + u32(54) + u32(40) + u32(256) + u32(192)
              + struct.pack("<HH", 1, 24) + u32(0) + u32(len(body)) + u32(0) * 4)
    return header + body
