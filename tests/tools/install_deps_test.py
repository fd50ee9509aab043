"""scripts/install-deps run by a user who is not root, on a machine without sudo, with packages missing:
it installs nothing, names the one command that would, and exits non-zero.

The machine is faked through PATH: `id` says uid 1000, `dpkg-query` knows no package, `apt-get` and
`sudo` do not exist (a call to apt-get would fail the test through its marker file).
"""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class InstallDeps(unittest.TestCase):
    def fake_machine(self, folder, with_sudo):
        def tool(name, body):
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write("#!/bin/bash\n" + body + "\n")
            os.chmod(path, 0o755)
        tool("id", 'echo 1000')
        tool("dpkg-query", 'exit 1')
        tool("apt-get", 'echo "$@" >> "%s/apt-get-called"' % folder)
        if with_sudo:
            tool("sudo", 'echo sudo >> "%s/sudo-called"; "$@"' % folder)
        for real in ("grep", "bash"):
            os.symlink(shutil.which(real), os.path.join(folder, real))

    def run_script(self, folder):
        env = {"PATH": folder, "HOME": folder}
        return subprocess.run([shutil.which("bash"), os.path.join(ROOT, "scripts", "install-deps")],
                              capture_output=True, text=True, env=env, timeout=60)

    def test_without_root_or_sudo_it_prints_the_command_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            self.fake_machine(folder, with_sudo=False)
            # apt-get exists here only to prove it is never called.
            r = self.run_script(folder)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn("apt-get install --no-install-recommends", r.stderr)
            self.assertIn("libsdl2-dev", r.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "apt-get-called")))

    def test_with_sudo_it_installs_through_sudo(self):
        with tempfile.TemporaryDirectory() as folder:
            self.fake_machine(folder, with_sudo=True)
            r = self.run_script(folder)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(os.path.join(folder, "sudo-called")) as f:
                self.assertEqual(f.read().split(), ["sudo", "sudo"])
            with open(os.path.join(folder, "apt-get-called")) as f:
                calls = f.read().splitlines()
            self.assertEqual(calls[0], "update -qq")
            self.assertIn("libsdl2-dev", calls[1])


if __name__ == "__main__":
    unittest.main()
