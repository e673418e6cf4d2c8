"""Runs the real brenix.exe under wine, headless, and checks every message box
of a run (from wine's relay trace of user32.MessageBoxA), its exit code and
the bytes it writes."""

import os
import re
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zipfile

from real_media_test import RealMediaCase
from shared_cases import CANNOT_CREATE, OUTPUTS, SharedCases
from splitter_case import SplitterCase, as_user, file_size_limit

BUILD = os.path.abspath(os.environ.get("BRENIX_WINDOWS_BUILD", "../build-windows"))
EXE = os.path.join(BUILD, "brenix.exe")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LAUNCHER = os.path.join(BUILD, "wine_launcher.exe")
VERSION = os.path.join(BUILD, "wine_version.exe")
USAGE_START = "Splits a DPG video file into its streams.\n\nUsage: brenix <input.dpg> [output directory]\n\nWrites"
BOX = re.compile(r'Call user32\.MessageBoxA\(([0-9a-f]{8}),[0-9a-f]{8} ')
PREFIX = {}


def win(path):
    """Returns the Windows spelling of a Unix path, through wine's Z: drive."""
    return "Z:" + path.replace("/", "\\")


def wine_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    # No Mono or Gecko: the prefix needs neither, and asking for them only slows its creation.
    env.update({"WINEPREFIX": PREFIX["path"], "WINEARCH": "win32", "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree=;mshtml=", **extra})
    return env


def run_wine(command, **kwargs):
    """Runs a wine command; returns its exit code, output and trace. The
    services wine starts inherit the process's handles, so a pipe would stay
    open after the command ends: output goes to a file, and the trace pipe
    (not a file, which a file-size limit would cut) is drained until the
    command has ended and nothing more is waiting."""
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(as_user(command), stdout=out, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, env=kwargs.pop("env", None) or wine_env(),
                                   **kwargs)
        trace = bytearray()
        fd = process.stderr.fileno()
        os.set_blocking(fd, False)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            ended = process.poll() is not None
            ready, _, _ = select.select([fd], [], [], 0.05)
            chunk = os.read(fd, 1 << 16) if ready else b""
            trace += chunk
            if ready and not chunk:  # every writer has gone
                process.wait(max(0.0, deadline - time.monotonic()))
                break
            if ended and not chunk:
                break
        else:
            process.kill()
            raise AssertionError(f"{command} ran for more than 120 s")
        process.stderr.close()
        out.seek(0)
        return process.returncode, out.read().decode("latin-1"), trace.decode("latin-1")


def setUpModule():
    PREFIX["tmp"] = tempfile.TemporaryDirectory()
    PREFIX["path"] = os.path.join(PREFIX["tmp"].name, "prefix")
    run_wine(["wineserver", "-p"])
    for command in (["wineboot", "-i"],
                    ["wine", "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude",
                     "/t", "REG_SZ", "/d", "user32.MessageBoxA", "/f"]):
        code, _, err = run_wine(command)
        assert code == 0, err


def tearDownModule():
    run_wine(["wineserver", "-k"])
    PREFIX["tmp"].cleanup()


def parse_string(text, pos):
    """Reads one of wine's quoted trace strings at pos; returns it and the
    position after it (and after any ... that marks a cut)."""
    assert text[pos] == '"', text[pos:pos + 40]
    escapes = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}
    out, pos = [], pos + 1
    while text[pos] != '"':
        if text[pos] == "\\":
            if text[pos + 1] == "x":
                out.append(chr(int(text[pos + 2:pos + 4], 16)))
                pos += 4
            else:
                out.append(escapes[text[pos + 1]])
                pos += 2
        else:
            out.append(text[pos])
            pos += 1
    pos += 1
    if text.startswith("...", pos):
        pos += 3
    return "".join(out), pos


def message_boxes(trace):
    """Returns (owner, title, text, flags) of every MessageBoxA call, in order."""
    boxes = []
    for match in BOX.finditer(trace):
        text, pos = parse_string(trace, match.end())
        pos = trace.index(" ", pos) + 1
        title, pos = parse_string(trace, pos)
        flags = trace[pos + 1:pos + 9]
        boxes.append((match.group(1), title, text, flags))
    return boxes


class WineTest(SplitterCase):
    def brenix(self, params, cwd=None, limit_file_size=None, watch=None, exe=EXE):
        """Starts brenix.exe with the raw command line `"EXE" params`; returns
        its message boxes as (title, text). Checks exit code 0, that every box
        has no owner and MB_OK only, and that the watched file is untouched."""
        command_file = self.path(".cmdline")
        with open(command_file, "wb") as f:
            f.write(('"' + win(exe) + '"' + params).encode("utf-8"))
        before = self.snapshot(watch)
        code, _, err = run_wine(["wine", LAUNCHER, win(command_file)], cwd=cwd or self.dir,
                                  env=wine_env(WINEDEBUG="-all,+relay"),
                                  preexec_fn=file_size_limit(limit_file_size, ignore_sigxfsz=True))
        os.remove(command_file)
        self.assertEqual(code, 0)  # the launcher exits with brenix's own exit code
        self.assertEqual(self.snapshot(watch), before, "the input changed")
        boxes = message_boxes(err)
        for owner, _, _, flags in boxes:
            self.assertEqual((owner, flags), ("00000000", "00000000"))
        return [(title, text) for _, title, text, _ in boxes]

    def split(self, source, out_dir=None, limit_file_size=None, create_last=True):
        params = " " + win(source)
        if out_dir is not None:
            params += " " + win(out_dir) + ("\\" if create_last else "")
        boxes = self.brenix(params, limit_file_size=limit_file_size, watch=source)
        for title, _ in boxes:
            self.assertEqual(title, "Error")
        return [text for _, text in boxes]

    def errors(self, *texts):
        return [("Error", t) for t in texts]


class SharedTest(WineTest, SharedCases):
    PARTIAL_OUTPUTS_STAY = True
    SHORT_INPUT_REPORTED = False


class ExecutableTest(unittest.TestCase):
    def test_pe32_gui_for_intel_386_with_system_dlls_only(self):
        with open(EXE, "rb") as f:
            data = f.read()
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        self.assertEqual(data[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<H", data, pe + 4)[0], 0x14C)  # Intel 80386
        optional = pe + 24
        self.assertEqual(struct.unpack_from("<H", data, optional)[0], 0x10B)  # PE32
        self.assertEqual(struct.unpack_from("<H", data, optional + 68)[0], 2)  # GUI subsystem
        dlls = subprocess.run(["i686-w64-mingw32-objdump", "-p", EXE], capture_output=True,
                              text=True, check=True).stdout
        names = sorted(set(re.findall(r"DLL Name: (\S+)", dlls)))
        self.assertEqual(sorted(n.lower() for n in names), ["kernel32.dll", "msvcrt.dll", "user32.dll"])

    def test_version_record(self):
        code, out, err = run_wine(["wine", VERSION, win(EXE)])
        self.assertEqual(code, 0, err)
        fields, _, manifest = out.partition("manifest:")
        record = dict(line.split("=", 1) for line in fields.splitlines())
        for part in ['level="asInvoker"', "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                     "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                     "<dpiAware", "PerMonitorV2"]:
            self.assertIn(part, " ".join(manifest.split()))
        self.assertEqual(record, {
            "file": "1.0.0.4", "product": "1.0.0.4", "CompanyName": "Zorvane",
            "FileDescription": "Tevanox", "FileVersion": "1.0.0.4", "InternalName": "brenix.exe",
            "OriginalFilename": "brenix.exe", "ProductName": "Tevanox", "ProductVersion": "1.0.0.4",
            "icons": "16,32,48,256"})
        self.assertIn('<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8'
                      '</activeCodePage>', manifest)

    def test_the_icon_is_the_one_its_script_draws(self):
        import make_icon
        with open(os.path.join(ROOT, "platform", "brenix.ico"), "rb") as f:
            self.assertEqual(f.read(), make_icon.icon())

    def test_the_small_icons_are_crisp_and_outlined_for_dark_and_light_taskbars(self):
        import make_icon

        def luminance(colour):
            def linear(c):
                c /= 255
                return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
            r, g, b = (linear(c) for c in colour)
            return 0.2126 * r + 0.7152 * g + 0.0722 * b

        def contrast(a, b):
            high, low = sorted([luminance(a), luminance(b)], reverse=True)
            return (high + 0.05) / (low + 0.05)

        palette = {make_icon.TILE, make_icon.FRAME, make_icon.OUTLINE, *make_icon.STRIPS}
        for size in [16, 32]:
            with self.subTest(size):
                rows = make_icon.render(size)
                pixels = [pixel for row in rows for pixel in row]
                self.assertEqual({a for *_, a in pixels}, {0, 255})
                # No blend anywhere: every opaque pixel is one of the colours.
                self.assertLessEqual({pixel[:3] for pixel in pixels if pixel[3]}, palette)
                # The ring just inside the clear corners is the outline.
                for y, row in enumerate(rows):
                    opaque = [x for x, pixel in enumerate(row) if pixel[3]]
                    self.assertEqual((row[opaque[0]][:3], row[opaque[-1]][:3]), (make_icon.OUTLINE,) * 2)
                    if y in (0, size - 1):
                        self.assertEqual({row[x][:3] for x in opaque}, {make_icon.OUTLINE})
                # Each film hole is a whole square of size / 16 pixels of the tile.
                scale = size // 16
                holes = [(gx, gy) for gy, line in enumerate(make_icon.GRID) for gx, c in enumerate(line) if c == "o"]
                self.assertEqual(len(holes), 8)
                for gx, gy in holes:
                    x, y = (gx + 1) * scale, (gy + 1) * scale
                    square = {rows[y + j][x + i][:3] for i in range(scale) for j in range(scale)}
                    self.assertEqual(square, {make_icon.TILE})
                    self.assertEqual(rows[y - 1][x][:3], make_icon.FRAME)
        for background in [(0, 0, 0), (255, 255, 255)]:
            self.assertGreaterEqual(contrast(make_icon.OUTLINE, background), 3, background)


class CommandLineTest(WineTest):
    def test_without_an_input_path_only_the_usage_is_shown(self):
        for params in ["", "   ", ' ""', ' "" ' + win(self.path("new")) + "\\"]:
            with self.subTest(params):
                boxes = self.brenix(params)
                self.assertEqual(len(boxes), 1)
                self.assertEqual(boxes[0][0], "Tevanox v1.004")
                self.assertTrue(boxes[0][1].startswith(USAGE_START), boxes[0][1])
                self.assertEqual(os.listdir(self.dir), [])

    def test_a_quoted_path_with_spaces_is_one_parameter(self):
        os.makedirs(self.path("my clips"))
        source = self.clip("my clips/my clip.dpg")
        self.assertEqual(self.brenix(' "' + win(source) + '"', watch=source), [])
        self.assertOutputs("my clips/my clip")

    def test_an_unquoted_path_with_spaces_splits(self):
        os.makedirs(self.path("my clips"))
        self.clip("my clips/clip.dpg")
        # The first piece is the input path, which does not exist.
        self.assertEqual(self.brenix(" " + win(self.path("my clips", "clip.dpg"))),
                         self.errors("Cannot open input file!"))

    def test_a_tab_is_part_of_the_parameter(self):
        source = self.clip()
        self.assertEqual(self.brenix(" " + win(source) + "\t" + win(self.path("out")) + "\\"),
                         self.errors("Cannot open input file!"))
        self.assertFalse(os.path.exists(self.path("out")))

    def test_text_after_a_closing_quote_is_the_next_parameter(self):
        source = self.clip()
        out = win(self.path("out dir")) + "\\"
        self.assertEqual(self.brenix(' "' + win(source) + '"' + '"' + out + '" ignored third', watch=source), [])
        self.assertOutputs("out dir/clip")
        self.assertEqual(self.brenix(' "' + win(source) + '"' + win(self.path("next")) + "\\"), [])
        self.assertOutputs("next/clip")


class OutputDirectoryTest(WineTest):
    def test_a_drive_is_a_valid_output_directory(self):
        drive_root = self.path("drive")
        os.makedirs(drive_root)
        link = os.path.join(PREFIX["path"], "dosdevices", "q:")
        os.symlink(drive_root, link)
        self.addCleanup(os.remove, link)
        source = self.clip()
        for out in ["Q:", "Q:\\"]:
            with self.subTest(out):
                self.assertEqual(self.brenix(" " + win(source) + " " + out, watch=source), [])
                self.assertOutputs("drive/clip")
                shutil.rmtree(drive_root)
                os.makedirs(drive_root)
        self.assertEqual(self.brenix(" " + win(source) + " R:"), self.errors("Output directory is invalid!"))

    def test_trailing_backslashes(self):
        source = self.clip()
        self.assertEqual(self.brenix(" " + win(source) + " " + win(self.path("a", "b")) + "\\"), [])
        self.assertOutputs("a/b/clip")
        # Without one, the last level is only checked; with two, the levels are
        # made but the check still sees one backslash and finds nothing.
        self.assertEqual(self.brenix(" " + win(source) + " " + win(self.path("c", "d"))),
                         self.errors("Output directory is invalid!"))
        self.assertEqual(self.brenix(" " + win(source) + " " + win(self.path("e", "f")) + "\\\\"),
                         self.errors("Output directory is invalid!"))
        self.assertTrue(os.path.isdir(self.path("c")))
        self.assertFalse(os.path.exists(self.path("c", "d")))
        self.assertTrue(os.path.isdir(self.path("e", "f")))

    def test_a_wildcard_in_the_last_level_matches_but_names_no_file(self):
        source = self.clip()
        os.makedirs(self.path("outputs"))
        self.write("zzfile", b"12")
        self.assertEqual(self.brenix(" " + win(source) + " " + win(self.path("outp?ts"))),
                         self.errors("Cannot create output FPS file!", "Cannot create output audio file!",
                                     "Cannot create output video file!", "Cannot create output GOP file!"))
        self.assertEqual(os.listdir(self.path("outputs")), [])
        self.assertEqual(self.brenix(" " + win(source) + " " + win(self.path("zz*"))),
                         self.errors("Output directory is invalid!"))

    def test_names_are_cut_at_260_characters(self):
        source = self.clip()
        base = win(self.dir) + "\\"
        long_level = "L" * (270 - len(base))
        cut_level = long_level[:260 - len(base)]
        # The cut name is created and passes the check; the outputs, under the
        # whole name, cannot be created.
        self.assertEqual(self.brenix(" " + win(source) + " " + base + long_level + "\\"),
                         self.errors("Cannot create output FPS file!", "Cannot create output audio file!",
                                     "Cannot create output video file!", "Cannot create output GOP file!"))
        self.assertEqual(sorted(os.listdir(self.dir)), sorted([cut_level, "clip.dpg"]))

    def test_output_directories_that_fill_the_command_line(self):
        source = self.clip()
        start = " " + win(source) + " "
        room = 32766 - len('"' + win(EXE) + '"' + start)  # the longest command line, less its end
        base = win(self.dir) + "\\"
        cases = [  # the output directory, the messages
            (base + "\\" * (room - len(base)), ["Output directory is invalid!"]),
            # Each level is cut at 260 and asked for once; the cut last one
            # exists then, but no output fits under the whole name.
            ((base + "b\\" * room)[:room], [CANNOT_CREATE[ext] for ext in OUTPUTS]),
        ]
        for out_dir, texts in cases:
            with self.subTest(out_dir[len(base):len(base) + 4]):
                self.assertEqual(self.brenix(start + out_dir), self.errors(*texts))
        depth, path = 0, self.dir
        while os.path.isdir(os.path.join(path, "b")):
            path, depth = os.path.join(path, "b"), depth + 1
        self.assertEqual(depth, (261 - len(base)) // 2)  # names of base and "b\\b...\\b" up to 260

    def test_long_paths_with_and_without_a_trailing_backslash(self):
        os.makedirs(self.path("clips"))
        source = self.clip("clips/clip.dpg")
        long_source = "\\\\?\\" + win(source)
        cases = [  # parameters, where the outputs land
            (" " + long_source, "clips/clip"),
            (" " + long_source + " \\\\?\\" + win(self.path("new", "deeper")) + "\\", "new/deeper/clip"),
            (" " + win(source) + " \\\\?\\" + win(self.path("new")), "new/clip"),
        ]
        for params, base in cases:
            with self.subTest(params):
                self.assertEqual(self.brenix(params, watch=source), [])
                self.assertOutputs(base)
                for ext in OUTPUTS:
                    os.remove(self.path(base + ext))

    def test_a_device_name_is_no_input_and_nothing_is_created(self):
        for name in ["aux.dpg", "com1.dpg", "nul.dpg"]:
            with self.subTest(name):
                out = self.path(name[:-4] + "-out")
                self.assertEqual(self.brenix(" " + win(self.path(name)) + " " + win(out) + "\\new\\"),
                                 self.errors("Cannot open input file!"))
                self.assertFalse(os.path.exists(out))

    def test_no_backslash_in_the_input_path_and_no_output_directory(self):
        self.clip()
        for name in ["clip.dpg", "./clip.dpg"]:
            self.assertEqual(self.brenix(" " + name, cwd=self.dir), self.errors("Output directory is invalid!"))


class NameTest(WineTest):
    """With the process's code page UTF-8, any name works: in the input's
    folder and file name, in the levels of the output directory and in the
    outputs' names."""

    def test_names_in_any_script(self):
        cases = [  # the input's folder and name, the output directory (None: next to the input)
            ("фильм", "クリップ🎬.dpg", "вывод/出力🎬"),
            ("動画🎞", "видео.dpg", None),
            ("vidéos", "über.dpg", "sortie/ça"),
        ]
        for folder, name, out_dir in cases:
            with self.subTest(name):
                os.makedirs(self.path(folder))
                source = self.clip(os.path.join(folder, name))
                self.assertEqual(self.split(source, None if out_dir is None else self.path(out_dir)), [])
                base = os.path.join(out_dir or folder, name[:-4])
                self.assertOutputs(base)


class ReleaseTest(WineTest):
    def test_the_release_archive_holds_a_working_exe_and_its_readme(self):
        subprocess.run(["cmake", "--build", BUILD, "--target", "package"], check=True, capture_output=True)
        archive = os.path.join(BUILD, "brenix-1.0.0.4-win32.zip")
        unpacked = self.path("unpacked")
        with zipfile.ZipFile(archive) as f:
            self.assertEqual(sorted(f.namelist()),
                             ["brenix-1.0.0.4-win32/README.txt", "brenix-1.0.0.4-win32/brenix.exe"])
            f.extractall(unpacked)
        folder = os.path.join(unpacked, "brenix-1.0.0.4-win32")
        with open(os.path.join(folder, "README.txt"), "rb") as f:
            readme = f.read()
        self.assertEqual(readme.count(b"\n"), readme.count(b"\r\n"))
        long_lines = [line for line in readme.decode("utf-8").split("\r\n") if len(line) > 80]
        self.assertEqual(long_lines, [])
        for text in ["Cannot open input file!", "Cannot read input file!", "Output directory is invalid!",
                     "Unknown input file format!", "Cannot allocate 262144 bytes!", "Cannot create output FPS file!",
                     "Cannot write output FPS file!", "Tevanox v1.004", "drop a .dpg file", "Windows 7"]:
            self.assertIn(text.lower().encode(), readme.lower(), text)
        source = self.clip()
        self.assertEqual(self.brenix(" " + win(source), exe=os.path.join(folder, "brenix.exe"), watch=source), [])
        self.assertOutputs("clip")


class CodePageTest(WineTest):
    # Under the UTF-8 code page the box shows this byte as the replacement
    # character; the call itself gets the byte as it is.
    def test_a_magic_byte_above_0x7f_reaches_the_box_as_it_is(self):
        self.write("clip.dpg", b"\xc4PG0")
        self.assertEqual(self.split(self.path("clip.dpg"), self.path("levels")),
                         ["Unknown input file format! (\xc4PG0)"])


class RealMediaTest(WineTest, RealMediaCase):
    def test_real_clips_split_into_their_encoded_streams(self):
        self.check_variants(lambda source, out: self.brenix(" " + win(source) + " " + win(out) + "\\",
                                                            watch=source))


if __name__ == "__main__":
    unittest.main()
