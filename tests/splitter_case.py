"""What the suites that run the real program share: the stream fixtures and a
test case with a scratch directory of its own."""

import os
import resource
import signal
import subprocess
import tempfile
import unittest

import dpgfile

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "sample.dpg")
AUDIO = bytes(range(256)) * 20 + b"tail"  # 5124 bytes: more than one chunk
VIDEO = b"\x00\x00\x01\xb3" + bytes(i * 13 % 256 for i in range(9000))
GOP = dpgfile.u32(0) + dpgfile.u32(0) + dpgfile.u32(12) + dpgfile.u32(4096)
INFO = dpgfile.stream_info(24, 32000, 3, 9)  # what build()'s defaults give with frame_count 9


def file_size_limit(limit, ignore_sigxfsz=False):
    """Returns a preexec_fn that limits the size of every file the child
    writes, so a write past it fails as on a full disk. SIGXFSZ keeps its
    default disposition unless ignore_sigxfsz."""
    def apply():
        if limit is not None:
            if ignore_sigxfsz:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def note(text):
    """Says how a test did what it did where the machine decided (a real
    mount or the shim), for the test script's summary."""
    path = os.environ.get("BRENIX_NOTES")
    if path:
        with open(path, "a") as f:
            f.write(text + "\n")


def mounted_tmpfs(test, path, options):
    """Mounts a tmpfs with options at path, unmounted at the test's end;
    False where the machine allows no mount."""
    os.makedirs(path, exist_ok=True)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", path],
                                           capture_output=True).returncode != 0:
        return False
    test.addCleanup(subprocess.run, ["umount", "-l", path], capture_output=True)
    return True


def as_user(command):
    """Returns command so that it runs without the superuser's override of
    file permissions, as the program's users do."""
    if os.geteuid() == 0:
        return ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", *command]
    return command


class SplitterCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="brenix-")
        self.dir = self.tmp.name
        self.addCleanup(self.tmp.cleanup)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def clip(self, name="clip.dpg", magic="DPG2", frame_count=9, **fields):
        """Writes a DPG file of the fixture streams; returns its path."""
        return self.write(name, dpgfile.build(magic, AUDIO, VIDEO, GOP, frame_count, **fields))

    def read(self, *names):
        try:
            with open(self.path(*names), "rb") as f:
                return f.read()
        except OSError:
            return None

    @staticmethod
    def snapshot(path):
        """Returns a file's bytes and modification time, to show it unchanged."""
        if not path or not os.path.isfile(path):
            return None
        try:
            with open(path, "rb") as f:
                return f.read(), os.stat(path).st_mtime_ns
        except OSError as error:  # a file that fails every read, such as /proc/self/mem
            return error.errno, os.stat(path).st_mtime_ns

    def assertOutputs(self, base, audio=AUDIO, video=VIDEO, gop=GOP, info=INFO):
        self.assertEqual(self.read(base + ".mp2"), audio)
        self.assertEqual(self.read(base + ".m1v"), video)
        self.assertEqual(self.read(base + ".gop"), gop)
        self.assertEqual(self.read(base + ".fps"), info)
