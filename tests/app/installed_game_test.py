"""The installed game: `cmake --install` puts tiles in bin/, the content in share/tiles/, a desktop
entry and an icon; the installed executable plays from there, also when the prefix has moved, with no
content path given and the working folder somewhere else.

    python3 installed_game_test.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/ci"


class InstalledGame(unittest.TestCase):
    def test_install_then_move_and_play(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "prefix")
            r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True,
                               timeout=300)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            for path in ("bin/tiles", "share/tiles/Resources/Prefab/UI/MainUI.json",
                         "share/tiles/StreamingAssets/Android/Android_VersionConfig.json",
                         "share/applications/tiles.desktop", "share/icons/hicolor/256x256/apps/tiles.png"):
                self.assertTrue(os.path.exists(os.path.join(prefix, path)), path)
            with open(os.path.join(prefix, "share/applications/tiles.desktop")) as f:
                desktop = f.read()
            self.assertIn("Exec=tiles", desktop)
            self.assertIn("Icon=tiles", desktop)

            moved = os.path.join(tmp, "elsewhere")
            shutil.move(prefix, moved)
            data = os.path.join(tmp, "data")
            env = {k: v for k, v in os.environ.items() if k not in ("TILES_CONTENT_DIR", "TILES_SOURCE_DIR")}
            env["TILES_DATA_DIR"] = data
            r = subprocess.run([os.path.join(moved, "bin", "tiles"), "--headless", "--frames", "60"],
                               capture_output=True, text=True, cwd=tmp, env=env, timeout=120)
            out = r.stdout + r.stderr
            self.assertEqual(r.returncode, 0, out)
            self.assertIn("tiles: content from " + os.path.join(moved, "share", "tiles") + ",", out)
            self.assertNotIn("not find instance", out, "a template of the installed content is missing")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
