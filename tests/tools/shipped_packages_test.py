"""The committed packages in content/StreamingAssets match a fresh build from the committed sources.

A content change (a table row, a song) that was not followed by `make content` would ship stale data;
this test names the files that differ.
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SHIPPED = os.path.join(ROOT, "content", "StreamingAssets", "Android")


def tree(path):
    out = {}
    for folder, _, files in os.walk(path):
        for f in files:
            full = os.path.join(folder, f)
            out[os.path.relpath(full, path)] = full
    return out


class ShippedPackages(unittest.TestCase):
    def test_shipped_packages_are_up_to_date(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "package", "build_packages.py"),
                            "--out", out, "--art", os.path.join(ROOT, "content", "Resources", "Table") + "=Table",
                            "--songs", os.path.join(ROOT, "content", "build", "songs")],
                           check=True, stdout=subprocess.DEVNULL)
            fresh = tree(os.path.join(out, "Android"))
            shipped = tree(SHIPPED)
            self.assertEqual(sorted(fresh), sorted(shipped), "run `make content`: the package list differs")
            stale = [name for name in fresh if not filecmp.cmp(fresh[name], shipped[name], shallow=False)]
            self.assertEqual(stale, [], "run `make content`: these shipped files differ")


if __name__ == "__main__":
    unittest.main(verbosity=2)
