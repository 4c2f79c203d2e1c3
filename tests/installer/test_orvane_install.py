"""The build script orvane_install.py: its protocol, steps and failures on a fake kit, and, when the build made
them, end to end on the sample disc with the real kit (ORVANE_INSTALLER_KIT, ORVANE_SAMPLE_DISC)."""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

SCRIPT = os.environ.get("ORVANE_INSTALL_SCRIPT",
                        os.path.join(os.path.dirname(__file__), "..", "..", "installer", "orvane_install.py"))
RUN_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "run.sh")
MACOS = sys.platform == "darwin"
STEP_LINES = ["step 0 Import the disc", "step 1 Translate the game code", "step 2 Compile", "step 3 Link",
              "step 4 Put Orvane.app together" if MACOS else "step 4 Put the game together"]
LIBRARY = "libDuskvaneEffects.dylib" if MACOS else "libDuskvaneEffects.so"
NO_RUNTIME = ("log Orvane will import your disc and prepare the game; playing needs the game runtime, which is not "
              "installed.")
# Where each piece of the built game is: an app bundle on macOS, a program folder elsewhere.
if MACOS:
    PIECES = {"launcher": "Contents/MacOS/Orvane", "importer": "Contents/MacOS/orvane-disc-import",
              "library": "Contents/Frameworks/" + LIBRARY, "wordmark": "Contents/Resources/OrvaneWordmark.png",
              "runtime": "Contents/MacOS/Tessrin"}
else:
    PIECES = {"launcher": "bin/orvane", "importer": "bin/orvane-disc-import", "library": "lib/" + LIBRARY,
              "wordmark": "share/orvane/OrvaneWordmark.png", "runtime": "lib/runtime/Tessrin",
              "icon": "share/icons/hicolor/256x256/apps/app.orvane.Orvane.png"}


def write_program(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as program:
        program.write(textwrap.dedent(text).lstrip())
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


FAKE_IMPORTER = f"""
    #!{sys.executable}
    # Imports an image whose content is GOOD; any other image is not the supported disc.
    import os, sys, time
    image, disc = sys.argv[1], sys.argv[2]
    with open(os.path.join(os.path.dirname(disc), "importer.pid"), "w") as pid:
        pid.write(str(os.getpid()))
    content = open(image, "rb").read()
    if content.startswith(b"SLOW"):
        time.sleep(60)
    if content.startswith(b"SILENT"):
        sys.exit(1)
    if not content.startswith(b"GOOD"):
        print("result 3 This is not Sarvakai: Duskvane (USA, SLUS-29876).")
        sys.exit(1)
    print("progress 0 100 SYSTEM.CNF", flush=True)
    if content.startswith(b"GOODLONG"):
        # A line one byte over the build's limit of 1 MiB, then one at it.
        print("progress 1 100 " + "x" * ((1 << 20) - len("progress 1 100 ") + 1))
        print("y" * (1 << 20), flush=True)
    print("chd noise line", flush=True)
    print("progress 40 100 DATA/MY FILE.BIN", flush=True)
    print("progress 100 100 ", flush=True)
    # Staged beside the disc folder and swapped into place, as the importer does.
    staging = disc + ".importing"
    os.makedirs(staging, exist_ok=True)
    open(os.path.join(staging, "SLUS_298.76"), "wb").write(b"ELF")
    if os.path.isdir(disc):
        os.rename(disc, disc + ".old")
    os.rename(staging, disc)
    if os.path.isdir(disc + ".old"):
        import shutil
        shutil.rmtree(disc + ".old")
    print("result 0 Imported 2 files (0 MB).")
"""

FAKE_EFFECTS = f"""
    #!{sys.executable}
    # Writes routines that use the runtime's header, or the given broken text.
    import os, sys, time
    source = os.environ.get("FAKE_ROUTINES", '#include "ps2_runtime.h"\\nint duskvaneRoutine() {{ return kAnswer; }}\\n')
    if os.environ.get("FAKE_EFFECTS_SLEEP"):
        open(sys.argv[2] + ".started", "w").close()
        time.sleep(float(os.environ["FAKE_EFFECTS_SLEEP"]))
    if os.environ.get("FAKE_EFFECTS_STATUS"):
        print("address outside ELF load segment")
        sys.exit(int(os.environ["FAKE_EFFECTS_STATUS"]))
    assert os.path.basename(sys.argv[1]) == "SLUS_298.76"
    open(sys.argv[2], "w").write(source)
"""


def make_fake_kit(root, runtime=False):
    write_program(os.path.join(root, "bin", "orvane-disc-import"), FAKE_IMPORTER)
    write_program(os.path.join(root, "bin", "duskvane-effects"), FAKE_EFFECTS)
    write_program(os.path.join(root, "launcher", "Orvane"), "#!/bin/sh\nexit 0\n")
    os.makedirs(os.path.join(root, "runtime", "include"))
    with open(os.path.join(root, "runtime", "include", "ps2_runtime.h"), "w") as header:
        header.write("constexpr int kAnswer = 42;\n")
    os.makedirs(os.path.join(root, "resources"))
    with open(os.path.join(root, "resources", "OrvaneWordmark.png"), "wb") as picture:
        picture.write(b"\x89PNG")
    for size in ("48x48", "256x256"):
        os.makedirs(os.path.join(root, "icons", size, "apps"))
        for name in ("app.orvane.Orvane.png", "app.orvane.OrvaneInstaller.png"):
            with open(os.path.join(root, "icons", size, "apps", name), "wb") as picture:
                picture.write(b"\x89PNG " + name.encode())
    if runtime:
        write_program(os.path.join(root, "runtime", "Tessrin"), "#!/bin/sh\nexit 0\n")
    return root


class ScriptTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-install-test-")
        self.home = os.path.join(self.folder, "home")
        os.makedirs(self.home)
        self.environment = dict(os.environ, HOME=self.home)
        for variable in ("ORVANE_HOME", "CXX", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            self.environment.pop(variable, None)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def image(self, content=b"GOOD", name="my disc.iso"):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as image:
            image.write(content)
        return path

    def start(self, kit, image, **environment):
        return subprocess.Popen([sys.executable, SCRIPT, "--kit", kit, "--image", image],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=dict(self.environment, **environment))

    def run_script(self, kit, image, **environment):
        process = self.start(kit, image, **environment)
        output, _ = process.communicate(timeout=300)
        return process.returncode, output.decode("utf-8").splitlines()

    # The platform's folders for the game, its data, its logs and the build's scratch work.
    if MACOS:
        applications, game_name, data, logs, scratch = "Applications", "Orvane.app", \
            "Library/Application Support/Orvane", "Library/Application Support/Orvane", None
        development_data = "orvane"
    else:
        applications = data = development_data = ".local/share/orvane"
        game_name, logs, scratch = "game", ".local/state/orvane", ".cache/orvane"

    def in_home(self, folder, *names):
        return os.path.join(self.home, folder, *names)

    @property
    def app(self):
        return self.in_home(self.applications, self.game_name)

    @property
    def menu_entry(self):
        return self.in_home(".local/share/applications", "app.orvane.Orvane.desktop")

    def apps_built(self):
        folder = self.in_home(self.applications)
        return sorted(name for name in os.listdir(folder) if name.startswith(self.game_name)) if os.path.isdir(folder) else []

    def assert_no_app_and_no_leftovers(self):
        self.assertEqual(self.apps_built(), [])
        self.assertFalse(os.path.exists(self.menu_entry))
        if self.scratch and os.path.isdir(self.in_home(self.scratch)):
            self.assertEqual(os.listdir(self.in_home(self.scratch)), [])

    def install_log(self):
        with open(self.in_home(self.logs, "install.log")) as log:
            return log.read()


class InstallerScript(ScriptTest):
    def setUp(self):
        super().setUp()
        self.kit = make_fake_kit(os.path.join(self.folder, "kit"))

    def test_builds_the_app_in_five_steps(self):
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)
        self.assertEqual([line for line in lines if line.startswith("step ")], STEP_LINES)
        self.assertEqual(lines[-1], "done " + self.app)
        for line in lines:
            self.assertRegex(line, r"^(step|progress|log|done) ", "every line follows the protocol")
        # The importer's progress is forwarded as it came, its other output is not.
        self.assertIn("progress 40 100 DATA/MY FILE.BIN", lines)
        self.assertIn("progress 100 100", lines)
        self.assertNotIn("chd noise line", lines)
        self.assertIn("log Imported 2 files (0 MB).", lines)
        self.assertEqual(lines[0], NO_RUNTIME, "said before the import starts")

        for piece in ("launcher", "importer", "library", "wordmark"):
            self.assertTrue(os.path.isfile(os.path.join(self.app, PIECES[piece])), piece)
        self.assertTrue(os.access(os.path.join(self.app, PIECES["launcher"]), os.X_OK))
        self.assertFalse(os.path.exists(os.path.join(self.app, PIECES["runtime"])))
        # Without the runtime the launcher uses the development layout and its default data folder.
        self.assertTrue(os.path.isfile(self.in_home(self.development_data, "disc", "SLUS_298.76")))
        log = self.install_log()
        self.assertIn(STEP_LINES[4], log)
        self.assertIn("chd noise line", log)
        self.assertEqual(log.count("progress 40 100 DATA/MY FILE.BIN"), 1, "each progress line is logged once")
        self.assertEqual(os.listdir(self.in_home(self.logs)), ["install.log"], "no lock file is left behind")
        # A step that runs one program says so, with a total of 0, until the program has ended.
        for detail in ("SLUS_298.76", "duskvane_effects.cpp", LIBRARY):
            self.assertLess(lines.index(f"progress 0 0 {detail}"), lines.index("done " + self.app), detail)
        self.assertEqual(self.apps_built(), [self.game_name])
        if self.scratch:
            self.assertEqual(os.listdir(self.in_home(self.scratch)), [], "the build's scratch work is removed")

    def test_an_overlong_output_line_is_dropped_whole(self):
        status, lines = self.run_script(self.kit, self.image(b"GOODLONG"))
        self.assertEqual(status, 0, lines)
        self.assertFalse([line for line in lines if line.startswith("progress 1 100")], "no piece of it is forwarded")
        self.assertIn("progress 40 100 DATA/MY FILE.BIN", lines)
        log = self.install_log()
        self.assertNotIn("xxxxxxxx", log)
        self.assertIn("  " + "y" * (1 << 20) + "\n", log)
        self.assertIn("  chd noise line\n", log)

    def test_follows_the_xdg_variables(self):
        if sys.platform == "darwin":
            self.skipTest("macOS keeps its own folders")
        places = {variable: os.path.join(self.folder, variable.lower()) for variable in
                  ("XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")}
        status, lines = self.run_script(self.kit, self.image(), **places)
        self.assertEqual(status, 0, lines)
        app = os.path.join(places["XDG_DATA_HOME"], "orvane", "game")
        self.assertEqual(lines[-1], "done " + app)
        self.assertTrue(os.path.isfile(os.path.join(places["XDG_DATA_HOME"], "orvane", "disc", "SLUS_298.76")))
        self.assertTrue(os.path.isfile(os.path.join(places["XDG_STATE_HOME"], "orvane", "install.log")))
        self.assertEqual(os.listdir(os.path.join(places["XDG_CACHE_HOME"], "orvane")), [])
        self.assertTrue(os.path.isfile(os.path.join(places["XDG_DATA_HOME"], "applications", "app.orvane.Orvane.desktop")))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local")))
        # A relative value is not a valid base directory and is ignored.
        status, lines = self.run_script(self.kit, self.image(), XDG_DATA_HOME="relative/data")
        self.assertEqual(lines[-1], "done " + self.app)

    def test_development_layout_follows_orvane_home(self):
        data = os.path.join(self.folder, "work here")
        status, lines = self.run_script(self.kit, self.image(), ORVANE_HOME=data)
        self.assertEqual(status, 0, lines)
        self.assertTrue(os.path.isfile(os.path.join(data, "disc", "SLUS_298.76")))

    def test_release_layout_with_the_runtime(self):
        kit = make_fake_kit(os.path.join(self.folder, "kit with runtime"), runtime=True)
        status, lines = self.run_script(kit, self.image())
        self.assertEqual(status, 0, lines)
        self.assertTrue(os.access(os.path.join(self.app, PIECES["runtime"]), os.X_OK))
        self.assertTrue(os.path.isfile(self.in_home(self.data, "disc", "SLUS_298.76")))
        self.assertEqual(lines[0], "log Orvane will import your disc and build the game with the game runtime it came "
                                   "with.")

    def test_wrong_disc(self):
        status, lines = self.run_script(self.kit, self.image(b"OTHER GAME"))
        self.assertEqual(status, 1)
        self.assertEqual(lines, [NO_RUNTIME, "step 0 Import the disc",
                                 "error This is not Sarvakai: Duskvane (USA, SLUS-29876)."])
        self.assert_no_app_and_no_leftovers()

    def test_importer_without_result(self):
        status, lines = self.run_script(self.kit, self.image(b"SILENT"))
        self.assertEqual(status, 1)
        self.assertEqual(lines[-1], "error The disc import stopped unexpectedly. See install.log.")

    def test_missing_kit_tool(self):
        for tool in ("bin/duskvane-effects", "bin/orvane-disc-import", "launcher/Orvane"):
            with self.subTest(tool=tool):
                kit = make_fake_kit(os.path.join(self.folder, "kit without " + os.path.basename(tool)))
                os.remove(os.path.join(kit, tool))
                status, lines = self.run_script(kit, self.image())
                self.assertEqual(status, 1)
                self.assertEqual(lines, [f"error Orvane Installer is incomplete ({os.path.basename(tool)} is missing): "
                                         "install Orvane again, then try again."])
                self.assert_no_app_and_no_leftovers()

    def test_missing_runtime_headers(self):
        shutil.rmtree(os.path.join(self.kit, "runtime", "include"))
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["error Orvane Installer is incomplete (the game runtime's headers are missing): "
                                 "install Orvane again, then try again."])

    def test_failing_steps_leave_no_app(self):
        cases = [
            ("translation", dict(FAKE_EFFECTS_STATUS="2"), "step 1 Translate the game code",
             "error The game code could not be translated (duskvane-effects ended with status 2). See install.log."),
            ("compilation", dict(FAKE_ROUTINES="this is not C++\n"), "step 2 Compile",
             "error The translated game code did not compile (status 1). See install.log."),
            ("no compiler", dict(CXX="/nonexistent/c++"), "step 2 Compile",
             "error Could not start c++: No such file or directory."),
        ]
        for name, environment, last_step, error in cases:
            with self.subTest(name):
                status, lines = self.run_script(self.kit, self.image(), **environment)
                self.assertEqual(status, 1)
                self.assertEqual([line for line in lines if line.startswith("step ")][-1], last_step)
                self.assertEqual(lines[-1], error)
                self.assert_no_app_and_no_leftovers()

    def test_new_app_replaces_the_old_one_whole(self):
        os.makedirs(os.path.join(self.app, "lib"))
        old_marker = os.path.join(self.app, "lib", "old-build")
        open(old_marker, "w").close()

        status, lines = self.run_script(self.kit, self.image(b"OTHER GAME"))
        self.assertEqual(status, 1)
        self.assertTrue(os.path.exists(old_marker), "a failed build keeps the app that was there")
        self.assertEqual(lines[-1], "error This is not Sarvakai: Duskvane (USA, SLUS-29876).", "no disc there before")

        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)
        status, lines = self.run_script(self.kit, self.image(b"OTHER GAME"))
        self.assertEqual(lines[-1], "error This is not Sarvakai: Duskvane (USA, SLUS-29876). Your current disc is "
                                    "unchanged.")
        os.makedirs(os.path.join(self.app, "lib"), exist_ok=True)
        open(old_marker, "w").close()

        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)
        self.assertFalse(os.path.exists(old_marker))
        self.assertEqual(self.apps_built(), [self.game_name])

    def test_cancel_stops_the_running_program_and_cleans_up(self):
        process = self.start(self.kit, self.image(b"SLOW"), TMPDIR=self.folder)
        importer = self.wait_for_importer(process)
        process.terminate()
        rest, _ = process.communicate(timeout=30)
        self.assertEqual(process.returncode, -signal.SIGTERM, "the script ends by the terminate signal")
        self.assertEqual(rest, b"")
        with self.assertRaises(ProcessLookupError):
            os.kill(importer, 0)
        self.assertFalse([name for name in os.listdir(self.folder) if name.startswith("orvane-build-")])
        self.assert_no_app_and_no_leftovers()

    def wait_for_importer(self, process):
        """Waits until the build's slow importer runs; answers its process id."""
        self.assertEqual(process.stdout.readline().decode(), NO_RUNTIME + "\n")
        self.assertEqual(process.stdout.readline().decode(), "step 0 Import the disc\n")
        pid_file = self.in_home(self.development_data, "importer.pid")
        deadline = time.monotonic() + 30
        while not os.path.exists(pid_file) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)
        with open(pid_file) as pid:
            return int(pid.read())

    def test_interrupt_is_a_cancel_too(self):
        process = self.start(self.kit, self.image(b"SLOW"), TMPDIR=self.folder)
        importer = self.wait_for_importer(process)
        process.send_signal(signal.SIGINT)
        rest, _ = process.communicate(timeout=30)
        self.assertEqual(process.returncode, -signal.SIGTERM)
        self.assertNotIn(b"Traceback", rest)
        with self.assertRaises(ProcessLookupError):
            os.kill(importer, 0)
        self.assert_no_app_and_no_leftovers()

    def test_one_build_at_a_time(self):
        first = self.start(self.kit, self.image(b"SLOW"), TMPDIR=self.folder)
        self.wait_for_importer(first)
        log_while_running = self.install_log()
        try:
            status, lines = self.run_script(self.kit, self.image())
        finally:
            first.terminate()
            first.communicate(timeout=30)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["error Another Orvane build is running; wait until it has finished, then try again."])
        self.assertTrue(self.install_log().startswith(log_while_running), "the refused build left the log alone")
        self.assertNotIn("\0", self.install_log())
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)

    def test_each_build_keeps_its_own_log(self):
        logs = self.in_home(self.logs)
        images = [self.image(b"OTHER GAME %d" % number, f"disc {number}.iso") for number in range(7)]
        for image in images:
            self.run_script(self.kit, image)
        kept = sorted(name for name in os.listdir(logs) if name.endswith(".log"))
        self.assertEqual(kept, ["install.1.log", "install.2.log", "install.3.log", "install.4.log", "install.log"])
        for age, image in enumerate(reversed(images[-5:])):
            name = "install.log" if age == 0 else f"install.{age}.log"
            with open(os.path.join(logs, name)) as log:
                self.assertIn(f"image {image}", log.read(), name)

    def test_unexpected_failure_is_one_sentence_and_the_details_go_to_the_log(self):
        # The script run with one of its library calls broken in a way no handled error covers.
        harness = ("import runpy, sys, tempfile\n"
                   "def broken(*arguments, **options):\n"
                   "    raise RuntimeError('first line\\nsecond line')\n"
                   "tempfile.mkdtemp = broken\n"
                   "sys.argv = sys.argv[1:]\n"
                   "runpy.run_path(sys.argv[0], run_name='__main__')\n")
        result = subprocess.run([sys.executable, "-c", harness, SCRIPT, "--kit", self.kit, "--image", self.image()],
                                capture_output=True, env=self.environment, timeout=60)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(lines[:1], [NO_RUNTIME])
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[1], r"^error The build failed unexpectedly \(RuntimeError\); the details are in "
                                   r".*install\.log\.$")
        log = self.install_log()
        self.assertIn("Traceback (most recent call last):", log)
        self.assertIn("RuntimeError: first line", log)

    def test_unwritable_install_log(self):
        with open(os.path.join(self.home, self.logs.split("/")[0]), "w"):
            pass
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1)
        self.assertRegex(lines[0], r"^error Could not write .*install\.log: ")

    def run_harness(self, harness, *arguments, **environment):
        """Runs the script with `harness` run first, which may replace library calls (sys.argv[1:] is the script's
        command line)."""
        prologue = "import os, runpy, signal, sys, tempfile\n"
        epilogue = "sys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n"
        return subprocess.run([sys.executable, "-c", prologue + harness + epilogue, SCRIPT, *arguments],
                              capture_output=True, env=dict(self.environment, **environment), timeout=120)

    @unittest.skipIf(MACOS, "the app bundle stays on macOS")
    def test_the_game_is_a_linux_program_with_its_own_menu_entry(self):
        # A data folder whose path needs quoting in the entry's command line.
        data_home = os.path.join(self.folder, 'my "data" $HOME')
        status, lines = self.run_script(self.kit, self.image(), XDG_DATA_HOME=data_home)
        self.assertEqual(status, 0, lines)
        game = os.path.join(data_home, "orvane", "game")
        self.assertEqual(lines[-1], "done " + game)
        self.assertEqual(sorted(os.listdir(game)), ["bin", "lib", "share"])
        everything = [os.path.relpath(os.path.join(base, name), game)
                      for base, _, names in os.walk(game) for name in names]
        self.assertEqual(sorted(everything), sorted(["bin/orvane", "bin/orvane-disc-import", "lib/" + LIBRARY,
                                                     "share/orvane/OrvaneWordmark.png",
                                                     "share/icons/hicolor/48x48/apps/app.orvane.Orvane.png",
                                                     "share/icons/hicolor/256x256/apps/app.orvane.Orvane.png"]))
        for name in everything:
            self.assertNotRegex(name, r"Contents|MacOS|Info\.plist|\.app\b")

        entry = os.path.join(data_home, "applications", "app.orvane.Orvane.desktop")
        with open(entry, encoding="utf-8") as text:
            fields = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        self.assertEqual(fields["Name"], "Sarvakai: Duskvane")
        self.assertEqual(fields["Icon"], os.path.join(game, PIECES["icon"]))
        self.assertEqual(fields["TryExec"], os.path.join(game, "bin", "orvane"))
        # Quoted, with the quoting's own characters escaped, then the string's backslashes doubled.
        quoted = os.path.join(game, "bin", "orvane").replace('"', '\\\\"').replace("$", "\\\\$")
        self.assertEqual(fields["Exec"], f'"{quoted}" %f')
        self.assertEqual(fields["StartupWMClass"], "Orvane")
        if shutil.which("desktop-file-validate"):
            check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        for line in lines:
            self.assertNotRegex(line, r"\.app\b|[Bb]undle|\bkit\b|Contents", "Linux words only")

    @unittest.skipIf(MACOS, "the app bundle stays on macOS")
    def test_remove_takes_the_game_and_its_menu_entry(self):
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)
        disc = self.in_home(self.development_data, "disc", "SLUS_298.76")
        result = subprocess.run([sys.executable, SCRIPT, "--remove"], capture_output=True, text=True,
                                env=self.environment, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [f"log Removed {self.app}.", f"log Removed {self.menu_entry}."])
        self.assert_no_app_and_no_leftovers()
        self.assertTrue(os.path.isfile(disc), "the disc is the user's data, removed apart from the game")
        again = subprocess.run([sys.executable, SCRIPT, "--remove"], capture_output=True, text=True,
                               env=self.environment, timeout=60)
        self.assertEqual((again.returncode, again.stdout), (0, ""))
        wrong = subprocess.run([sys.executable, SCRIPT, "--remove", "--kit", self.kit], capture_output=True,
                               env=self.environment, timeout=60)
        self.assertEqual(wrong.returncode, 2)

    def test_runtime_the_user_keeps_is_named_before_the_import(self):
        data = os.path.join(self.folder, "data")
        write_program(os.path.join(data, "runtime", "scripts", "orvane_run.sh"), "#!/bin/sh\n")
        status, lines = self.run_script(self.kit, self.image(), ORVANE_HOME=data)
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines[0], "log Orvane will import your disc and prepare the game, which plays with the "
                                   f"game runtime in your Orvane folder ({data}/runtime).")

    def test_interrupt_between_the_two_renames_keeps_a_whole_game(self):
        # The old game is renamed aside, then SIGINT arrives before the new one takes its name: the build must
        # finish the swap, not stop with only the old game left aside.
        status, lines = self.run_script(self.kit, self.image())
        self.assertEqual(status, 0, lines)
        harness = ("real_rename = os.rename\n"
                   "def rename(source, target):\n"
                   "    real_rename(source, target)\n"
                   "    if target.endswith('.old'):\n"
                   "        os.kill(os.getpid(), signal.SIGINT)\n"
                   "        os.kill(os.getpid(), signal.SIGTERM)\n"
                   "os.rename = rename\n")
        result = self.run_harness(harness, "--kit", self.kit, "--image", self.image())
        lines = result.stdout.decode().splitlines()
        self.assertEqual(result.returncode, 0, lines)
        self.assertEqual(lines[-1], "done " + self.app)
        self.assertEqual(self.apps_built(), [self.game_name])
        self.assertTrue(os.path.isfile(os.path.join(self.app, PIECES["launcher"])))
        if not MACOS:
            self.assertTrue(os.path.isfile(self.menu_entry))

    def test_cancel_after_the_import_says_the_disc_was_imported(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signum.name):
                process = self.start(self.kit, self.image(), FAKE_EFFECTS_SLEEP="30", TMPDIR=self.folder)
                scratch = self.in_home(self.scratch) if self.scratch else self.folder
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and not any(
                        name.startswith("orvane-build-") and os.path.exists(
                            os.path.join(scratch, name, "duskvane_effects.cpp.started"))
                        for name in (os.listdir(scratch) if os.path.isdir(scratch) else ())):
                    time.sleep(0.05)
                self.assertLess(time.monotonic(), deadline, "the translation started")
                process.send_signal(signum)
                output, _ = process.communicate(timeout=30)
                lines = output.decode().splitlines()
                self.assertEqual(process.returncode, -signal.SIGTERM)
                self.assertEqual(lines[-1], "error The disc was imported; the build was cancelled.")
                self.assertTrue(os.path.isfile(self.in_home(self.development_data, "disc", "SLUS_298.76")))
                self.assert_no_app_and_no_leftovers()

    def test_cancel_during_the_import_says_nothing_of_a_disc(self):
        process = self.start(self.kit, self.image(b"SLOW"), TMPDIR=self.folder)
        self.wait_for_importer(process)
        process.terminate()
        rest, _ = process.communicate(timeout=30)
        self.assertNotIn(b"The disc was imported", rest)

    def test_wrong_command_line(self):
        result = subprocess.run([sys.executable, SCRIPT, "--kit", self.kit], capture_output=True, env=self.environment)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"usage:", result.stderr)


@unittest.skipUnless(os.environ.get("ORVANE_INSTALLER_KIT") and os.environ.get("ORVANE_SAMPLE_DISC"),
                     "needs the installer's kit and the sample disc from the build")
class InstallerEndToEnd(ScriptTest):
    """The real script with the kit the build assembled, on the sample disc."""

    kit = os.environ.get("ORVANE_INSTALLER_KIT", "")
    disc = os.environ.get("ORVANE_SAMPLE_DISC", "")

    def test_sample_disc_becomes_a_working_app(self):
        # Built the way a user without a window does it: scripts/run.sh with this build's kit, which draws the
        # script's steps as bars (one line per update when the output is not a terminal).
        run = subprocess.run(["bash", RUN_SCRIPT, self.disc], capture_output=True, timeout=300,
                             env=dict(self.environment, ORVANE_KIT=self.kit))
        lines = run.stdout.decode("utf-8").splitlines()
        self.assertEqual(run.returncode, 0, run.stdout.decode() + run.stderr.decode())
        bars = [line for line in lines if "%" in line and "[" in line]
        step_names = [line.split(" ", 2)[2] for line in STEP_LINES]
        self.assertEqual(list(dict.fromkeys(bar[:24].strip() for bar in bars)), step_names)
        self.assertRegex(bars[-1], "^" + re.escape(step_names[-1]) + r" +\[#{30}\] 100%  " + re.escape(self.game_name) + "$")
        self.assertTrue(any(" 0%" in bar for bar in bars) and any("  SYSTEM.CNF" in bar for bar in bars), bars)
        self.assertIn("  Imported ", "\n".join(lines))
        if MACOS:
            self.assertEqual(lines[-3:], ["Orvane is ready: " + self.app, "Start it with:",
                                          "  " + os.path.join(self.app, PIECES["launcher"])])
        else:
            self.assertEqual(lines[-3:], ["The game is ready: " + self.app,
                                          "Start it from the menu (Sarvakai: Duskvane) or with:",
                                          "  " + os.path.join(self.app, PIECES["launcher"])])
            self.assertTrue(os.path.isfile(self.menu_entry))
        self.assertIn("  " + NO_RUNTIME[len("log "):], lines)
        self.assertTrue(os.path.getsize(os.path.join(self.app, PIECES["library"])) > 0)

        # The game's own importer finds the disc where its launcher looks without a runtime.
        disc = self.in_home(self.development_data, "disc")
        check = subprocess.run([os.path.join(self.app, PIECES["importer"]), "--check", disc],
                               capture_output=True, env=self.environment, timeout=60)
        self.assertEqual(check.stdout, b"installed 1\n")

        # The launcher starts from the game and keeps running until it is closed.
        launcher = subprocess.Popen([os.path.join(self.app, PIECES["launcher"])],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    env=dict(self.environment, QT_QPA_PLATFORM="offscreen",
                                             ASAN_OPTIONS="detect_leaks=0"))
        time.sleep(3)
        running = launcher.poll() is None
        launcher.terminate()
        _, errors = launcher.communicate(timeout=30)
        self.assertTrue(running, errors.decode(errors="replace"))

    def test_run_script_imports_only_when_asked(self):
        data = os.path.join(self.folder, "data")
        run = subprocess.run(["bash", RUN_SCRIPT, "--import-only", self.disc], capture_output=True, timeout=120,
                             env=dict(self.environment, ORVANE_KIT=self.kit, ORVANE_HOME=data))
        lines = run.stdout.decode("utf-8").splitlines()
        self.assertEqual(run.returncode, 0, run.stdout.decode() + run.stderr.decode())
        self.assertEqual(lines[0], f"Importing {self.disc} into {data}/disc")
        self.assertRegex(lines[-2], r"^Import the disc +\[#{30}\] 100%  ")
        self.assertRegex(lines[-1], r"^Imported \d+ files \(\d+ MB\)\.$")
        self.assertEqual(self.apps_built(), [])
        wrong = subprocess.run(["bash", RUN_SCRIPT, "--import-only", "a.iso", "b.iso"], capture_output=True)
        self.assertEqual(wrong.returncode, 2)
        self.assertIn(b"usage: scripts/run.sh [--import-only] [IMAGE]", wrong.stderr)

    def test_wrong_disc(self):
        status, lines = self.run_script(self.kit, self.image(b"\0" * 600000, "blank.iso"))
        self.assertEqual(status, 1)
        self.assertEqual(lines[:2], [NO_RUNTIME, "step 0 Import the disc"])
        self.assertEqual(lines[-1], "error This image holds no PS2 disc: choose an image of your Sarvakai: Duskvane disc.")
        self.assert_no_app_and_no_leftovers()

    def larger_sample(self, megabytes):
        """The sample disc with `megabytes` more of files, made by xorriso, so an import lasts long enough to be
        cancelled in the middle of its copy."""
        tree = os.path.join(self.folder, "tree")
        shutil.copytree(os.path.join(os.path.dirname(self.disc), "tree"), tree)
        os.makedirs(os.path.join(tree, "EXTRA"))
        piece = bytes(range(256)) * 4096
        for number in range(megabytes):
            with open(os.path.join(tree, "EXTRA", f"PART{number:03}.BIN"), "wb") as part:
                part.write(piece)
        image = os.path.join(self.folder, "larger.iso")
        subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "--norock", "-V", "DUSKVANE", "-o", image, tree],
                       check=True, capture_output=True, timeout=120)
        shutil.rmtree(tree)
        return image

    def test_cancel_at_any_point_loses_and_leaves_nothing(self):
        # The same cancel as the installer's (SIGTERM to the build's process group) or a terminal's (SIGINT to it),
        # at delays spread over the import, the translation, the compile and the end.
        image = self.larger_sample(64)
        disc = self.in_home(self.development_data, "disc")
        game_before = None
        log = self.in_home(self.logs, "install.log")
        for number, delay in enumerate((0, 0.01, 0.03, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.8, 1.1, 1.5, 2, 3, 4.5, 7)):
            signum = signal.SIGTERM if number % 2 == 0 else signal.SIGINT
            with self.subTest(delay=delay, signal=signum.name):
                disc_before = os.stat(disc).st_ino if os.path.isdir(disc) else None
                if os.path.exists(log):
                    os.remove(log)
                process = subprocess.Popen([sys.executable, SCRIPT, "--kit", self.kit, "--image", image],
                                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.environment,
                                           start_new_session=True)
                # Counted from the build's start: a signal while Python itself starts is Python's business.
                while not os.path.exists(log) and process.poll() is None:
                    time.sleep(0.005)
                time.sleep(delay)
                try:
                    os.killpg(process.pid, signum)
                except ProcessLookupError:
                    pass
                output, _ = process.communicate(timeout=120)
                lines = output.decode().splitlines()
                self.assertNotIn("Traceback", output.decode())
                siblings = sorted(os.listdir(os.path.dirname(disc))) if os.path.isdir(os.path.dirname(disc)) else []
                self.assertEqual([name for name in siblings if name.startswith("disc.") or "." in name
                                  and name.startswith(self.game_name)], [], "no staging folder or half-moved game")
                if self.scratch and os.path.isdir(self.in_home(self.scratch)):
                    self.assertEqual(os.listdir(self.in_home(self.scratch)), [])
                disc_now = os.stat(disc).st_ino if os.path.isdir(disc) else None
                if disc_now is not None:
                    check = subprocess.run([self.kit + "/bin/orvane-disc-import", "--check", disc],
                                           capture_output=True, env=self.environment, timeout=60)
                    self.assertEqual(check.stdout, b"installed 1\n", "the disc folder holds a whole disc")
                if process.returncode == 0:
                    self.assertEqual(lines[-1], "done " + self.app)
                    game_before = os.stat(self.app).st_ino
                    continue
                self.assertEqual(process.returncode, -signal.SIGTERM, lines)
                said = "error The disc was imported; the build was cancelled." in lines
                self.assertEqual(said, disc_now is not None and disc_now != disc_before, lines)
                # A cancelled build keeps the game that was there, whole.
                self.assertEqual(os.stat(self.app).st_ino if os.path.exists(self.app) else None, game_before)

    def test_missing_kit_tool(self):
        kit = os.path.join(self.folder, "kit")
        shutil.copytree(self.kit, kit, symlinks=True)
        os.remove(os.path.join(kit, "bin", "duskvane-effects"))
        status, lines = self.run_script(kit, self.disc)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["error Orvane Installer is incomplete (duskvane-effects is missing): install Orvane "
                                 "again, then try again."])
        self.assert_no_app_and_no_leftovers()


if __name__ == "__main__":
    unittest.main()
