"""The `tiles` executable refuses what it cannot do with one clear line and a non-zero exit code.

    python3 player_failures_test.py path/to/tiles
"""
import os
import subprocess
import sys
import tempfile
import unittest

TILES = sys.argv[1] if len(sys.argv) > 1 else "tiles"
ROOT = os.environ.get("TILES_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


class PlayerFailures(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tiles(self, *args):
        env = dict(os.environ, TILES_DATA_DIR=self.data)
        env.pop("TILES_CONTENT_DIR", None)
        return subprocess.run([TILES, *args], capture_output=True, text=True, timeout=120, env=env)

    def test_unusable_content_folder_stops_before_any_window(self):
        empty = os.path.join(self.tmp.name, "empty")
        os.makedirs(empty)
        plain = os.path.join(self.tmp.name, "plain")
        open(plain, "w").close()
        for folder, says in ((os.path.join(self.tmp.name, "missing"), "does not exist"),
                             (plain, "is not a folder"),
                             (empty, "holds no Resources folder")):
            with self.subTest(folder=folder):
                r = self.run_tiles("--content-dir", folder, "--frames", "5")
                self.assertEqual(r.returncode, 1, r.stderr)
                lines = [line for line in r.stderr.splitlines() if line.strip()]
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertIn(folder, lines[0])
                self.assertIn(says, lines[0])
                self.assertNotIn("Window:", r.stdout + r.stderr)

    def test_option_values_that_are_options_or_not_png_are_refused(self):
        for args, says in ((["--data-dir", "--frames", "60"], "--data-dir needs a value, not the option '--frames'"),
                           (["--screenshot", "shot.jpg"], "must end in .png")):
            with self.subTest(args=args):
                r = self.run_tiles(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(says, r.stderr)
        self.assertFalse(os.path.exists("--frames"))

    def test_a_screenshot_that_cannot_be_written_fails(self):
        shot = os.path.join(self.tmp.name, "no-such-folder", "shot.png")
        r = self.run_tiles("--screenshot", shot, "--frames", "3")
        self.assertNotEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertFalse(os.path.exists(shot))
        good = os.path.join(self.tmp.name, "shot.png")
        r = self.run_tiles("--screenshot", good, "--frames", "3")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(good, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
