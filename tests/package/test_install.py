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
NOT_BUILT = ("Sarvakai: Duskvane is not built yet: start Orvane Installer from the menu (or run orvane-installer) "
             "and give it your disc image.\n")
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
                                  ("runtime/include", "include/orvane-runtime"),
                                  ("icons", "share/icons/hicolor")):
            with self.subTest(inside):
                link = os.path.join(kit, inside)
                self.assertTrue(os.path.islink(link))
                self.assertFalse(os.path.isabs(os.readlink(link)), "relative, so the prefix can move")
                self.assertEqual(os.path.realpath(link), os.path.realpath(self.path(installed)))
        self.assertTrue(os.path.isfile(os.path.join(kit, "runtime", "include", "ps2_runtime.h")))
        self.assertTrue(os.path.isfile(os.path.join(kit, "resources", "OrvaneWordmark.png")))

    def test_desktop_entries_icons_and_metainfo(self):
        # Before a build the menu holds the installer alone; the game's entry comes with the built game.
        self.assertEqual(os.listdir(self.path("share", "applications")), ["app.orvane.OrvaneInstaller.desktop"])
        for size in ICON_SIZES:
            for app in APPS:
                icon = self.path("share", "icons", "hicolor", f"{size}x{size}", "apps", app + ".png")
                self.assertEqual(png_size(icon), (size, size))
        for app in APPS[1:]:
            entry = self.path("share", "applications", app + ".desktop")
            with self.subTest(app):
                with open(entry) as text:
                    fields = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
                self.assertEqual(fields["Icon"], app)
                self.assertTrue(os.access(self.path("bin", fields["Exec"].split()[0]), os.X_OK))
                self.assertIn("StartupWMClass", fields)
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
        # Without a display: --help and --version need none.
        environment = self.environment()
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        environment["QT_QPA_PLATFORM"] = "xcb"
        for program, name in (("orvane", "Orvane"), ("orvane-installer", "Orvane Installer")):
            with self.subTest(program):
                version = subprocess.run([self.path("bin", program), "--version"], capture_output=True, text=True,
                                         env=environment, timeout=60)
                self.assertEqual((version.returncode, version.stdout), (0, f"{name} {VERSION}\n"))
                usage = subprocess.run([self.path("bin", program), "--help"], capture_output=True, text=True,
                                       env=environment, timeout=60)
                self.assertEqual(usage.returncode, 0, usage.stderr)
                self.assertIn("[image]", usage.stdout)
        wrong = subprocess.run([self.path("bin", "orvane-installer"), "a.iso", "b.iso"], capture_output=True,
                               env=self.environment(), timeout=60)
        self.assertEqual(wrong.returncode, 2)

    def built_game(self, home):
        """A stand-in for the game the installer builds: its launcher records its arguments."""
        game = os.path.join(home, ".local", "share", "orvane", "game")
        os.makedirs(os.path.join(game, "bin"), exist_ok=True)
        os.makedirs(os.path.join(game, "lib"), exist_ok=True)
        launcher = os.path.join(game, "bin", "orvane")
        with open(launcher, "w") as script:
            script.write('#!/bin/sh\nprintf "%s\\n" "$0" "$@" > "$HOME/game-started"\n')
        os.chmod(launcher, 0o755)
        return game

    def test_installed_command_opens_the_built_game_or_says_how_to_build_it(self):
        environment = self.environment()
        game = os.path.join(environment["HOME"], ".local", "share", "orvane", "game")
        shutil.rmtree(game, ignore_errors=True)
        missing = subprocess.run([self.path("bin", "orvane")], capture_output=True, text=True, env=environment,
                                 timeout=60)
        self.assertEqual((missing.returncode, missing.stdout, missing.stderr), (1, "", NOT_BUILT))

        # What "Open with" and the menu do: the image's path as the one argument goes to the game.
        self.built_game(environment["HOME"])
        opened = subprocess.run([self.path("bin", "orvane"), "/discs/my disc.iso"], capture_output=True,
                                env=environment, timeout=60)
        self.assertEqual(opened.returncode, 0, opened.stderr)
        with open(os.path.join(environment["HOME"], "game-started")) as started:
            self.assertEqual(started.read(), f"{game}/bin/orvane\n/discs/my disc.iso\n")

    @unittest.skipUnless(os.path.isfile(os.environ.get("ORVANE_SAMPLE_DISC", "")), "needs the sample disc")
    def test_installed_installer_builds_the_game_with_its_menu_entry(self):
        environment = self.environment()
        script = self.path("libexec", "orvane", "orvane_install.py")
        kit = self.path("libexec", "orvane", "kit")
        build = subprocess.run(["python3", script, "--kit", kit, "--image", os.environ["ORVANE_SAMPLE_DISC"]],
                               capture_output=True, text=True, env=dict(environment, ASAN_OPTIONS="detect_leaks=0"),
                               timeout=300)
        game = os.path.join(environment["HOME"], ".local", "share", "orvane", "game")
        self.assertEqual(build.stdout.splitlines()[-1], "done " + game, build.stdout)
        entry = os.path.join(environment["HOME"], ".local", "share", "applications", "app.orvane.Orvane.desktop")
        if shutil.which("desktop-file-validate"):
            check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        icon = os.path.join(game, "share", "icons", "hicolor", "256x256", "apps", "app.orvane.Orvane.png")
        self.assertEqual(png_size(icon), (256, 256))
        with open(entry) as text:
            self.assertIn(f"Icon={icon}\n", text.read())
        # The installed command now opens the game, which keeps running until it is closed.
        launcher = subprocess.Popen([self.path("bin", "orvane")], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    env=dict(environment, ASAN_OPTIONS="detect_leaks=0"))
        time.sleep(3)
        running = launcher.poll() is None
        launcher.terminate()
        _, errors = launcher.communicate(timeout=30)
        self.assertTrue(running, errors.decode(errors="replace"))
        subprocess.run(["python3", script, "--remove"], check=True, capture_output=True, env=environment, timeout=60)
        self.assertFalse(os.path.exists(game) or os.path.exists(entry))

    def test_installed_installer_starts(self):
        app = subprocess.Popen([self.path("bin", "orvane-installer")], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=self.environment())
        time.sleep(3)
        running = app.poll() is None
        app.terminate()
        _, errors = app.communicate(timeout=30)
        self.assertTrue(running, errors.decode(errors="replace"))
        self.assertNotIn(b"qrc:", errors, "every window part loads")
        # What Qt keeps for the window (its compiled QML) goes to Orvane's one cache folder.
        self.assertEqual(os.listdir(os.path.join(self.environment()["HOME"], ".cache")), ["orvane"])


if __name__ == "__main__":
    unittest.main()
