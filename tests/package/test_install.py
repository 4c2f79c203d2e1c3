"""cmake --install of the build (ORVANE_BUILD_DIR) into a temporary prefix, and what a desktop finds there."""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("ORVANE_BUILD_DIR", "")
VERSION = os.environ.get("ORVANE_VERSION", "")
APPS = ("app.orvane.Orvane", "app.orvane.OrvaneInstaller")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


@unittest.skipUnless(BUILD, "needs the build folder")
class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="orvane-install-prefix-")
        cls.prefix = os.path.join(cls.folder, "usr")
        subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", BUILD, "--prefix", cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def environment(self):
        home = os.path.join(self.folder, "home")
        os.makedirs(home, exist_ok=True)
        environment = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
        for variable in ("ORVANE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            environment.pop(variable, None)
        return environment

    def test_programs(self):
        for name in ("orvane", "orvane-installer", "orvane-disc-import", "duskvane-effects"):
            with self.subTest(name):
                self.assertTrue(os.access(self.path("bin", name), os.X_OK))

    def test_installer_resources_and_kit_point_at_the_installed_pieces(self):
        resources = self.path("libexec", "orvane")
        self.assertTrue(os.path.isfile(os.path.join(resources, "orvane_install.py")))
        self.assertEqual(png_size(os.path.join(resources, "OrvaneWordmark.png"))[1], 168)
        kit = os.path.join(resources, "kit")
        for inside, installed in (("bin/orvane-disc-import", "bin/orvane-disc-import"),
                                  ("bin/duskvane-effects", "bin/duskvane-effects"),
                                  ("launcher/Orvane", "bin/orvane"),
                                  ("runtime/include", "include/orvane-runtime")):
            with self.subTest(inside):
                link = os.path.join(kit, inside)
                self.assertTrue(os.path.islink(link))
                self.assertFalse(os.path.isabs(os.readlink(link)), "relative, so the prefix can move")
                self.assertEqual(os.path.realpath(link), os.path.realpath(self.path(installed)))
        self.assertTrue(os.path.isfile(os.path.join(kit, "runtime", "include", "ps2_runtime.h")))
        self.assertTrue(os.path.isfile(os.path.join(kit, "resources", "OrvaneWordmark.png")))

    def test_desktop_entries_icons_and_metainfo(self):
        for app in APPS:
            entry = self.path("share", "applications", app + ".desktop")
            with self.subTest(app):
                with open(entry) as text:
                    fields = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
                self.assertEqual(fields["Icon"], app)
                self.assertTrue(os.access(self.path("bin", fields["Exec"].split()[0]), os.X_OK))
                self.assertIn("StartupWMClass", fields)
                for size in ICON_SIZES:
                    icon = self.path("share", "icons", "hicolor", f"{size}x{size}", "apps", app + ".png")
                    self.assertEqual(png_size(icon), (size, size))
                if shutil.which("desktop-file-validate"):
                    check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
                    self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        metainfo = self.path("share", "metainfo", "app.orvane.installer.metainfo.xml")
        with open(metainfo) as text:
            self.assertIn(f'<release version="{VERSION}"', text.read())
        with open(metainfo) as text:
            content = text.read()
        # What software centres show: the license, the developer, the homepage and pictures.
        for tag in ("<project_license>", "<developer_name>", '<url type="homepage">', "<screenshot type=\"default\">"):
            self.assertIn(tag, content)
        if shutil.which("appstreamcli"):
            # Clean even of pedantic remarks, and the component's menu entry is among the installed ones.
            for command in (["validate", metainfo], ["validate-tree", self.prefix]):
                check = subprocess.run(["appstreamcli", command[0], "--no-net", "--pedantic", *command[1:]],
                                       capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertNotRegex(check.stdout, r"(?m)^[EWIP]: ", check.stdout)

    def test_image_types_without_taking_over_the_generic_ones(self):
        # The desktop's view once the package is in: its MIME database and the cache of which entry opens what.
        share = self.path("share")
        if not (shutil.which("update-mime-database") and shutil.which("update-desktop-database")):
            self.skipTest("needs shared-mime-info and desktop-file-utils")
        subprocess.run(["update-mime-database", os.path.join(share, "mime")], check=True, capture_output=True)
        subprocess.run(["update-desktop-database", os.path.join(share, "applications")], check=True,
                       capture_output=True)
        environment = dict(self.environment(), XDG_DATA_DIRS=share + ":/usr/share", XDG_CURRENT_DESKTOP="X-Generic")
        environment["XDG_DATA_HOME"] = os.path.join(environment["HOME"], ".local", "share")
        with open(os.path.join(share, "mime", "globs2")) as globs:
            patterns = {tuple(line.rstrip("\n").split(":")[1:3]) for line in globs if not line.startswith("#")}
        self.assertIn(("application/x-zso", "*.zso"), patterns)
        if not shutil.which("xdg-mime"):
            self.skipTest("needs xdg-utils")

        def xdg_mime(*arguments):
            return subprocess.run(["xdg-mime", "query", *arguments], capture_output=True, text=True,
                                  env=environment, timeout=60).stdout.strip()

        self.assertTrue(xdg_mime("default", "application/x-zso").startswith("app.orvane."))
        for generic in ("application/x-cd-image", "application/x-cue", "application/x-mame-chd"):
            with self.subTest(generic):
                self.assertNotIn("orvane", xdg_mime("default", generic).lower())

    def test_documentation(self):
        self.assertTrue(os.path.isfile(self.path("share", "doc", "orvane", "copyright")))
        self.assertTrue(os.path.isfile(self.path("share", "doc", "orvane", "changelog.gz")))
        for program in ("orvane", "orvane-installer", "orvane-disc-import", "duskvane-effects"):
            with self.subTest(program):
                manual = self.path("share", "man", "man1", program + ".1.gz")
                if shutil.which("man"):
                    check = subprocess.run(["man", "--warnings", "-l", manual], capture_output=True, text=True,
                                           env=dict(os.environ, MANWIDTH="80"))
                    self.assertEqual((check.returncode, check.stderr), (0, ""))
                    self.assertIn(program, check.stdout)
                else:
                    self.assertTrue(os.path.isfile(manual))

    def test_command_lines(self):
        for program, name in (("orvane", "Orvane"), ("orvane-installer", "Orvane Installer")):
            with self.subTest(program):
                version = subprocess.run([self.path("bin", program), "--version"], capture_output=True, text=True,
                                         env=self.environment(), timeout=60)
                self.assertEqual((version.returncode, version.stdout), (0, f"{name} {VERSION}\n"))
                usage = subprocess.run([self.path("bin", program), "--help"], capture_output=True, text=True,
                                       env=self.environment(), timeout=60)
                self.assertEqual(usage.returncode, 0)
                self.assertIn("[image]", usage.stdout)
                wrong = subprocess.run([self.path("bin", program), "a.iso", "b.iso"], capture_output=True,
                                       env=self.environment(), timeout=60)
                self.assertEqual(wrong.returncode, 2)

    @unittest.skipUnless(os.path.isfile(os.environ.get("ORVANE_SAMPLE_DISC", "")), "needs the sample disc")
    def test_installed_launcher_imports_an_image_from_its_command_line(self):
        # What "Open with" does: the image's path as the one argument. The installed launcher finds the importer
        # beside itself and fills the XDG data folder.
        environment = self.environment()
        disc = os.path.join(environment["HOME"], ".local", "share", "orvane", "disc", "SLUS_298.76")
        launcher = subprocess.Popen([self.path("bin", "orvane"), os.environ["ORVANE_SAMPLE_DISC"]],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment)
        deadline = time.monotonic() + 60
        while not os.path.isfile(disc) and launcher.poll() is None and time.monotonic() < deadline:
            time.sleep(0.2)
        launcher.terminate()
        _, errors = launcher.communicate(timeout=30)
        self.assertTrue(os.path.isfile(disc), errors.decode(errors="replace"))

    def test_installed_apps_start(self):
        for program in ("orvane", "orvane-installer"):
            with self.subTest(program):
                app = subprocess.Popen([self.path("bin", program)], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, env=self.environment())
                time.sleep(3)
                running = app.poll() is None
                app.terminate()
                _, errors = app.communicate(timeout=30)
                self.assertTrue(running, errors.decode(errors="replace"))
                self.assertNotIn(b"qrc:", errors, "every window part loads")


if __name__ == "__main__":
    unittest.main()
