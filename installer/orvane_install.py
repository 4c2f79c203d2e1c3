#!/usr/bin/env python3
"""Builds the game from the installer's kit and the user's own disc image.

Usage: orvane_install.py --kit KIT --image IMAGE      build the game
       orvane_install.py --remove                     remove the built game and its menu entry

Reports on standard output, one line each, flushed at once:
  step <index> <name>               a build step starts (0 to 4)
  progress <done> <total> [detail]  how far the current step is: bytes during the import, pieces in the other
                                    steps; a total of 0 says that the step runs but cannot be measured
  log <text>                        one line of detail
  done <path>                       the game is ready at <path>; printed last, on success only
  error <text>                      why the build failed; the exit status is then not 0
Everything, including the output of the programs it runs, also goes to install.log: in
~/Library/Application Support/Orvane on macOS, in $XDG_STATE_HOME/orvane (~/.local/state/orvane) elsewhere.
On macOS the game is the app Orvane.app in the Applications folder. Elsewhere it is a program folder,
$XDG_DATA_HOME/orvane/game (~/.local/share/orvane/game), laid out as programs are: bin/ (the launcher and the
importer), lib/ (the translated routines, and lib/runtime/ with the game runtime when the kit has one) and share/
(resources and icons); its menu entry, $XDG_DATA_HOME/applications/app.orvane.Orvane.desktop, is written with it
and removed with it.
The logs of the builds before it are kept beside it as install.1.log (the one before) to install.4.log. One build
runs at a time: a second one started meanwhile reports an error and stops without touching the log. An unexpected
failure is reported in one sentence; its details go to the log.

The kit holds bin/orvane-disc-import, bin/duskvane-effects, launcher/Orvane, runtime/include (the game runtime's
headers), optionally runtime/Tessrin (the game runtime), resources/ (copied into the game's resources) and icons/
(the hicolor icon tree; the game takes its own icon, app.orvane.Orvane.png, from it).
"""

import os
import signal


def end_by_signal(signum=None, frame=None):
    """Ends the script by the terminate signal, which tells the installer that the build was cancelled."""
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
    os.kill(os.getpid(), signal.SIGTERM)


# Until the build has made something to clean up, a cancel (SIGTERM from the installer, SIGINT from a terminal)
# ends the script at once; Python's own SIGINT handler would end it with a traceback instead.
signal.signal(signal.SIGTERM, end_by_signal)
signal.signal(signal.SIGINT, end_by_signal)

import argparse  # noqa: E402  (after the handlers, so a cancel during the imports is one too)
import contextlib  # noqa: E402
import datetime  # noqa: E402
import fcntl  # noqa: E402
import platform  # noqa: E402
import shutil  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import traceback  # noqa: E402

CANCEL_SIGNALS = {signal.SIGTERM, signal.SIGINT}

MACOS = sys.platform == "darwin"
STEPS = ["Import the disc", "Translate the game code", "Compile", "Link",
         "Put Orvane.app together" if MACOS else "Put the game together"]
BOOT_EXECUTABLE = "SLUS_298.76"
ROUTINES = "duskvane_effects"
KEPT_LOGS = 5  # install.log and the four before it
GAME_ID = "app.orvane.Orvane"  # the launcher's desktop entry name, so its window belongs to the menu entry
GAME_NAME = "Sarvakai: Duskvane"
IMPORTER_GRACE_SECONDS = 60  # a stopped import removes its staging folder before it ends
MAX_LINE_BYTES = 1 << 20  # a program's output line the build reads, as the apps read theirs


class BuildError(Exception):
    """A failure the user is told about in one sentence."""


class Cancelled(Exception):
    """The installer asked the build to stop."""


def one_line(text):
    """Protocol values are single lines."""
    return " ".join(str(text).split("\n")).replace("\r", " ")


def bounded_lines(stream, limit=MAX_LINE_BYTES):
    """The lines of a binary stream, each with its line feed; a line of more than `limit` bytes before its feed is
    dropped whole, as the apps drop one, so a program that never ends a line cannot fill the memory."""
    while True:
        line = stream.readline(limit + 1)
        if not line:
            return
        if line.endswith(b"\n") or len(line) <= limit:
            yield line
            continue
        while line and not line.endswith(b"\n"):
            line = stream.readline(limit + 1)


def kept_log_path(log_path, age):
    """install.log for age 0, install.<age>.log for the older ones."""
    base, extension = os.path.splitext(log_path)
    return log_path if age == 0 else f"{base}.{age}{extension}"


def keep_earlier_logs(log_path):
    """Moves each earlier build's log one place back; the oldest one kept is dropped."""
    for age in range(KEPT_LOGS - 1, 0, -1):
        older = kept_log_path(log_path, age - 1)
        if os.path.lexists(older):
            os.replace(older, kept_log_path(log_path, age))


class FolderLock:
    """A lock held on a folder itself, so no lock file is left behind."""

    def __init__(self, folder):
        self.descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)

    def close(self):
        os.close(self.descriptor)


def take_build_lock(log_path):
    """Holds the lock that makes this the only build running, until the script exits: a lock on the install log's
    folder, so two builds never write that log at once."""
    try:
        os.makedirs(os.path.dirname(log_path), exist_ok=True)
        lock = FolderLock(os.path.dirname(log_path))
    except OSError as error:
        raise BuildError(f"Could not write {log_path}: {error.strerror}.") from error
    try:
        fcntl.flock(lock.descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError as error:
        lock.close()
        raise BuildError("Another Orvane build is running; wait until it has finished, then try again.") from error
    return lock


class Report:
    """Writes the protocol to standard output and everything to the install log."""

    def __init__(self, log_path):
        self.log = None
        try:
            keep_earlier_logs(log_path)
            self.log = open(log_path, "w", encoding="utf-8", errors="replace")
        except OSError as error:
            raise BuildError(f"Could not write {log_path}: {error.strerror}.") from error

    def line(self, text):
        sys.stdout.write(one_line(text) + "\n")
        sys.stdout.flush()
        self.note(text)

    def note(self, text):
        if self.log:
            self.log.write(f"{datetime.datetime.now():%H:%M:%S} {text}\n")
            self.log.flush()

    def step(self, index):
        self.line(f"step {index} {STEPS[index]}")

    def progress(self, done, total, detail=""):
        self.line(f"progress {done} {total} {detail}" if detail else f"progress {done} {total}")

    def close(self):
        if self.log:
            self.log.close()
            self.log = None


class Kit:
    """The pieces the build is made from; every required piece is checked before the build starts."""

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.importer = os.path.join(self.root, "bin", "orvane-disc-import")
        self.effects = os.path.join(self.root, "bin", "duskvane-effects")
        self.launcher = os.path.join(self.root, "launcher", "Orvane")
        self.headers = os.path.join(self.root, "runtime", "include")
        self.runtime = os.path.join(self.root, "runtime", "Tessrin")
        self.resources = os.path.join(self.root, "resources")
        self.icons = os.path.join(self.root, "icons")

    def check(self):
        for program in (self.importer, self.effects, self.launcher):
            if not (os.path.isfile(program) and os.access(program, os.X_OK)):
                raise BuildError(f"Orvane Installer is incomplete ({os.path.basename(program)} is missing): install "
                                 "Orvane again, then try again.")
        if not os.path.isdir(self.headers):
            raise BuildError("Orvane Installer is incomplete (the game runtime's headers are missing): install Orvane "
                             "again, then try again.")

    def has_runtime(self):
        return is_program(self.runtime)


def is_program(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


# Where Orvane keeps the user's files, by the platform's conventions; the apps follow the same rules
# (appkit/desktop). macOS: everything under ~/Library/Application Support/Orvane, the app in the Applications
# folder. Linux and other XDG desktops: data and the game in $XDG_DATA_HOME/orvane, the game's menu entry in
# $XDG_DATA_HOME/applications, logs in $XDG_STATE_HOME/orvane, the build's scratch work in $XDG_CACHE_HOME/orvane.

def home_folder(*parts):
    return os.path.join(os.path.expanduser("~"), *parts)


def xdg_base(variable, fallback):
    """An XDG base directory; a value that is not an absolute path is invalid and ignored."""
    value = os.environ.get(variable, "")
    return value if os.path.isabs(value) else home_folder(fallback)


def xdg_folder(variable, fallback):
    return os.path.join(xdg_base(variable, fallback), "orvane")


def data_folder():
    """The release layout's data: disc, memcard, orvane.ini."""
    if MACOS:
        return home_folder("Library", "Application Support", "Orvane")
    return xdg_folder("XDG_DATA_HOME", ".local/share")


def development_data_folder():
    """The development layout's data: ORVANE_HOME when set, else the platform's default."""
    chosen = os.environ.get("ORVANE_HOME")
    if chosen:
        return chosen
    return home_folder("orvane") if MACOS else data_folder()


def log_path():
    if MACOS:
        return os.path.join(data_folder(), "install.log")
    return os.path.join(xdg_folder("XDG_STATE_HOME", ".local/state"), "install.log")


def game_path():
    """Where the built game goes: Orvane.app in /Applications on a Mac when it can be written, else in
    ~/Applications; elsewhere the program folder "game" in the data folder."""
    if not MACOS:
        return os.path.join(data_folder(), "game")
    folder = "/Applications" if os.access("/Applications", os.W_OK) else home_folder("Applications")
    return os.path.join(folder, "Orvane.app")


def menu_entry_path():
    """The game's desktop entry on XDG desktops."""
    return os.path.join(xdg_base("XDG_DATA_HOME", ".local/share"), "applications", GAME_ID + ".desktop")


# Where the launcher looks for the game runtime, in this order (appkit/desktop/src/game_runtime.cpp): the game's own
# folder, the user's runtime folder and, on Linux, the system's. Each holds the runtime program Tessrin or a run
# script.
def system_runtime():
    """The runtime folder for every user: ORVANE_SYSTEM_RUNTIME when it is an absolute path."""
    chosen = os.environ.get("ORVANE_SYSTEM_RUNTIME", "")
    return chosen if os.path.isabs(chosen) else "/usr/lib/orvane/runtime"


RUNTIME_PROGRAM = "Tessrin"
RUN_SCRIPT = os.path.join("scripts", "orvane_run.sh")


def in_words(path):
    """A path as a user reads it: the home folder as "~"."""
    home = os.path.expanduser("~")
    return "~" + path[len(home):] if path == home or path.startswith(home + os.sep) else path


def runtime_outside_the_game(data):
    """The first place outside the game's folder that holds a game runtime, in words, or None."""
    places = [(os.path.join(data, "runtime"), "your Orvane folder")]
    if not MACOS:
        places.append((system_runtime(), "the system's Orvane folder"))
    for folder, words in places:
        if is_program(os.path.join(folder, RUNTIME_PROGRAM)) or os.path.isfile(os.path.join(folder, RUN_SCRIPT)):
            return f"{words} ({in_words(folder)})"
    return None


def runtime_sentence(kit, layout):
    """What the user will have at the end, said before the import starts."""
    if kit.has_runtime():
        return "Orvane will import your disc and build the game with the game runtime it came with."
    place = runtime_outside_the_game(layout.data)
    if place:
        return f"Orvane will import your disc and prepare the game, which plays with the game runtime in {place}."
    return ("Orvane will import your disc and prepare the game; playing needs the game runtime, which is not "
            "installed.")


def scratch_folder():
    """Where a build does its work: the cache folder on XDG desktops, the system's temporary folder on a Mac."""
    if MACOS:
        return None
    folder = xdg_folder("XDG_CACHE_HOME", ".cache")
    make_folder(folder)
    return folder


class Layout:
    """Where the built app keeps its data: the release layout when it carries the game runtime, else the
    development layout that the launcher uses without one."""

    def __init__(self, release):
        self.release = release
        self.data = data_folder() if release else development_data_folder()
        self.disc = os.path.join(self.data, "disc")


class Runner:
    """Runs the build's programs one at a time, their output to the install log, and stops them on cancel."""

    def __init__(self, report):
        self.report = report
        self.child = None
        self.grace = 10

    def run(self, arguments, on_line=None, own_session=False, grace=10):
        """Runs `arguments`; each output line goes to `on_line`, and to the log unless `on_line` answers that it
        reported the line itself. Answers the exit status.

        A program in a session of its own is out of reach of a cancel sent to the build's process group, so it gets
        exactly one terminate signal, from stop(): a second one would end the importer before it has removed its
        staging folder. `grace` is how long stop() waits for it before killing it."""
        self.report.note("$ " + " ".join(arguments))
        self.grace = grace
        try:
            # Held, so a started program is always known to stop().
            with signals_held():
                self.child = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                              stdin=subprocess.DEVNULL, start_new_session=own_session)
        except OSError as error:
            raise BuildError(f"Could not start {os.path.basename(arguments[0])}: {error.strerror}.") from error
        try:
            for raw in bounded_lines(self.child.stdout):
                text = raw.decode("utf-8", errors="replace").rstrip("\n")
                if not (on_line and on_line(text)):
                    self.report.note("  " + text)
            return self.child.wait()
        finally:
            self.stop()

    def stop(self):
        """Ends the running program, if any, and waits for it."""
        child, self.child = self.child, None
        if child is None:
            return
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(timeout=self.grace)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        child.stdout.close()


def compiler():
    """The C++ compiler: $CXX, or the platform's usual one."""
    chosen = os.environ.get("CXX")
    if chosen:
        return chosen.split()
    if MACOS:
        return ["/usr/bin/xcrun", "clang++"]
    for name in ("c++", "g++", "clang++"):
        found = shutil.which(name)
        if found:
            return [found]
    raise BuildError("No C++ compiler was found. Install the command-line developer tools, then try again.")


def compile_flags(headers):
    flags = ["-std=c++20", "-O2", "-fPIC", "-w", "-I", headers]
    if platform.machine().lower() in ("x86_64", "amd64"):
        flags.append("-msse4.1")  # the runtime's vector types use SSE4.1
    return flags


def library_name():
    return "libDuskvaneEffects.dylib" if MACOS else "libDuskvaneEffects.so"


def link_flags():
    # The routines call into the game runtime, which supplies those symbols when it loads the library.
    if MACOS:
        return ["-dynamiclib", "-undefined", "dynamic_lookup"]
    return ["-shared"]


def make_folder(path):
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as error:
        raise BuildError(f"Could not create {path}: {error.strerror}.") from error


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path, ignore_errors=True)
    elif os.path.lexists(path):
        try:
            os.remove(path)
        except OSError:
            pass


def folder_identity(path):
    """Tells one folder from another that later took its name: None when there is none."""
    try:
        status = os.stat(path)
    except OSError:
        return None
    return status.st_dev, status.st_ino


class Build:
    def __init__(self, kit, image, report):
        self.kit = kit
        self.image = os.path.abspath(image)
        self.report = report
        self.runner = Runner(report)
        self.layout = Layout(kit.has_runtime())
        self.shape = BUNDLE_SHAPE if MACOS else PROGRAM_FOLDER_SHAPE
        self.work = None
        self.staging = None
        self.disc_before = None
        self.import_started = False

    def run(self):
        self.kit.check()
        self.report.note(f"kit {self.kit.root}")
        self.report.note(f"image {self.image}")
        self.report.line("log " + runtime_sentence(self.kit, self.layout))
        with signals_held():  # a cancel between making the folder and noting it would leave it behind
            self.work = tempfile.mkdtemp(prefix="orvane-build-", dir=scratch_folder())
        self.import_disc()
        source = self.translate()
        objects = self.compile(source)
        library = self.link(objects)
        return self.assemble(library)

    def cleanup(self):
        self.runner.stop()
        if self.work:
            remove(self.work)
        if self.staging:
            remove(self.staging)

    def disc_replaced(self):
        """True when this build's import put a new disc in place (a cancel may come after that)."""
        if not self.import_started:
            return False
        now = folder_identity(self.layout.disc)
        return now is not None and now != self.disc_before

    def import_disc(self):
        self.report.step(0)
        make_folder(self.layout.data)
        result = []

        def forward(line):
            if line.startswith("progress "):
                fields = line.split(" ", 3)
                if len(fields) >= 3:
                    self.report.progress(fields[1], fields[2], fields[3] if len(fields) == 4 else "")
                    return True
            elif line.startswith("result "):
                result[:] = [line]
            return False

        self.disc_before = folder_identity(self.layout.disc)
        self.import_started = True
        self.runner.run([self.kit.importer, self.image, self.layout.disc], forward, own_session=True,
                        grace=IMPORTER_GRACE_SECONDS)
        if not result:
            raise BuildError("The disc import stopped unexpectedly. See install.log.")
        fields = result[0].split(" ", 2)
        message = fields[2] if len(fields) == 3 else "The disc import stopped unexpectedly. See install.log."
        if fields[1] != "0":
            # Only a finished import replaces the disc folder: the disc the user had is still there.
            if self.disc_before is not None and folder_identity(self.layout.disc) == self.disc_before:
                message += " Your current disc is unchanged."
            raise BuildError(message)
        self.report.line(f"log {message}")

    def translate(self):
        self.report.step(1)
        executable = os.path.join(self.layout.disc, BOOT_EXECUTABLE)
        source = os.path.join(self.work, ROUTINES + ".cpp")
        self.report.progress(0, 0, BOOT_EXECUTABLE)
        status = self.runner.run([self.kit.effects, executable, source])
        if status != 0 or not os.path.isfile(source):
            raise BuildError(f"The game code could not be translated (duskvane-effects ended with status {status}). "
                             "See install.log.")
        self.report.progress(1, 1, os.path.basename(source))
        return source

    def compile(self, source):
        self.report.step(2)
        target = os.path.join(self.work, ROUTINES + ".o")
        self.report.progress(0, 0, os.path.basename(source))
        status = self.runner.run(compiler() + compile_flags(self.kit.headers) + ["-c", source, "-o", target])
        if status != 0:
            raise BuildError(f"The translated game code did not compile (status {status}). See install.log.")
        self.report.progress(1, 1, os.path.basename(target))
        return [target]

    def link(self, objects):
        self.report.step(3)
        library = os.path.join(self.work, library_name())
        self.report.progress(0, 0, library_name())
        status = self.runner.run(compiler() + link_flags() + ["-o", library] + objects)
        if status != 0:
            raise BuildError(f"The translated game code did not link (status {status}). See install.log.")
        self.report.progress(1, 1, library_name())
        return library

    def assemble(self, library):
        self.report.step(4)
        target = game_path()
        folder = os.path.dirname(target)
        make_folder(folder)
        # Built next to its place and moved there whole, so the game's path never holds a half-built game.
        self.staging = target + ".building"
        remove(self.staging)
        pieces = self.shape.pieces(self.kit, library, self.layout.release)
        try:
            for number, (origin, destination) in enumerate(pieces):
                self.report.progress(number, len(pieces), destination)
                path = os.path.join(self.staging, destination)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                shutil.copy2(origin, path)
            self.shape.finish(self.staging)
            self.report.progress(len(pieces), len(pieces), os.path.basename(target))
            # From here on a cancel, by the installer (SIGTERM) or from a terminal (SIGINT), would leave the game
            # half-moved: the build finishes instead.
            signal.pthread_sigmask(signal.SIG_BLOCK, CANCEL_SIGNALS)
            swap_into_place(self.staging, target)
            self.staging = None
            self.shape.announce(target)
        except OSError as error:
            raise BuildError(f"Could not put the game together in {folder}: {error.strerror}.") from error
        return target


def swap_into_place(staging, target):
    """Moves the staged game to `target`, keeping an older game until the new one is in place."""
    old = target + ".old"
    remove(old)
    had_old = os.path.lexists(target)
    if had_old:
        os.rename(target, old)
    try:
        os.rename(staging, target)
    except OSError:
        if had_old:
            os.rename(old, target)
        raise
    remove(old)


def kit_resources(kit, inside):
    """(origin, `inside` + path in the kit's resources) of each resource file."""
    pieces = []
    if os.path.isdir(kit.resources):
        for base, _, files in os.walk(kit.resources):
            for name in sorted(files):
                origin = os.path.join(base, name)
                relative = os.path.relpath(origin, kit.resources)
                pieces.append((origin, inside + relative.replace(os.sep, "/")))
    return pieces


class GameShape:
    """Where each piece of the game goes inside its folder: the macOS app bundle, or a program folder with bin/,
    lib/ and share/ on Linux and other XDG desktops (`icons` is None where the game takes no icons)."""

    def __init__(self, programs, launcher, library, runtime, resources, icons):
        self.programs, self.launcher, self.library = programs, launcher, library
        self.runtime, self.resources, self.icons = runtime, resources, icons

    def pieces(self, kit, library, release):
        pieces = [
            (kit.launcher, self.programs + self.launcher),
            (kit.importer, self.programs + "orvane-disc-import"),
            (library, self.library + library_name()),
        ]
        if release:
            pieces.append((kit.runtime, self.runtime + RUNTIME_PROGRAM))
        pieces += kit_resources(kit, self.resources)
        if self.icons and os.path.isdir(kit.icons):
            for size in sorted(os.listdir(kit.icons)):
                icon = os.path.join(kit.icons, size, "apps", ICON_FILE)
                if os.path.isfile(icon):
                    pieces.append((icon, f"{self.icons}{size}/apps/{ICON_FILE}"))
        return pieces

    @staticmethod
    def finish(staging):
        """Writes what the platform wants beside the pieces: the bundle's Info.plist on macOS."""
        if MACOS:
            with open(os.path.join(staging, "Contents", "Info.plist"), "w", encoding="utf-8") as plist:
                plist.write(INFO_PLIST)

    @staticmethod
    def announce(game):
        """Tells the desktop about the game in place: its menu entry on XDG desktops."""
        if not MACOS:
            write_menu_entry(game)


ICON_FILE = GAME_ID + ".png"
MENU_ICON_SIZE = "256x256"
BUNDLE_SHAPE = GameShape(programs="Contents/MacOS/", launcher="Orvane", library="Contents/Frameworks/",
                         runtime="Contents/MacOS/", resources="Contents/Resources/", icons=None)
PROGRAM_FOLDER_SHAPE = GameShape(programs="bin/", launcher="orvane", library="lib/", runtime="lib/runtime/",
                                 resources="share/orvane/", icons="share/icons/hicolor/")


def exec_argument(path):
    """`path` as one argument of a desktop entry's Exec key: quoted, with the characters the quoting and the
    key's own escapes reserve escaped."""
    quoted = "".join("\\" + c if c in '"`$\\' else c for c in path)
    return '"' + entry_value(quoted).replace("%", "%%") + '"'


def entry_value(text):
    """A desktop entry's string value: backslashes and line ends escaped."""
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def menu_entry_text(game):
    launcher = os.path.join(game, "bin", "orvane")
    icon = os.path.join(game, "share", "icons", "hicolor", MENU_ICON_SIZE, "apps", ICON_FILE)
    lines = [
        "[Desktop Entry]",
        "Type=Application",
        f"Name={GAME_NAME}",
        "GenericName=Game",
        "Comment=Play your own Sarvakai: Duskvane, built from your disc by Orvane",
        f"Exec={exec_argument(launcher)} %f",
        f"TryExec={entry_value(launcher)}",
        f"Icon={entry_value(icon) if os.path.isfile(icon) else GAME_ID}",
        "Terminal=false",
        "Categories=Game;",
        "Keywords=Duskvane;Sarvakai;Orvane;",
        "StartupNotify=true",
        "StartupWMClass=Orvane",
    ]
    return "\n".join(lines) + "\n"


def write_menu_entry(game):
    """Writes the game's menu entry whole: a half-written entry would be a broken menu item."""
    entry = menu_entry_path()
    os.makedirs(os.path.dirname(entry), exist_ok=True)
    partial = entry + ".part"
    with open(partial, "w", encoding="utf-8") as text:
        text.write(menu_entry_text(game))
    os.replace(partial, entry)


def remove_game():
    """Removes the built game and, on XDG desktops, its menu entry; answers what was removed."""
    removed = []
    game = game_path()
    for path in (game, game + ".old", game + ".building") + (() if MACOS else (menu_entry_path(),)):
        if os.path.lexists(path):
            remove(path)
            if os.path.lexists(path):
                raise BuildError(f"Could not remove {path}: check its permissions, then try again.")
            removed.append(path)
    return removed


INFO_PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleExecutable</key><string>Orvane</string>
  <key>CFBundleIdentifier</key><string>app.orvane.Orvane</string>
  <key>CFBundleName</key><string>Orvane</string>
  <key>CFBundlePackageType</key><string>APPL</string>
  <key>NSHighResolutionCapable</key><true/>
</dict>
</plist>
"""


class CancelHold:
    """Whether a cancel is being held off, and whether one came meanwhile."""

    depth = 0
    pending = False


def raise_cancelled(signum=None, frame=None):
    if CancelHold.depth:
        CancelHold.pending = True
        return
    # Once: a second signal must not break off the clean-up of the first.
    for cancel in CANCEL_SIGNALS:
        signal.signal(cancel, signal.SIG_IGN)
    raise Cancelled()


@contextlib.contextmanager
def signals_held():
    """Holds a cancel off until the block is done, so what it makes is noted before the cancel cleans up; the
    cancel takes effect right after. Held in Python rather than by the signal mask, which programs started in the
    block would inherit."""
    CancelHold.depth += 1
    try:
        yield
    finally:
        CancelHold.depth -= 1
        if not CancelHold.depth and CancelHold.pending:
            CancelHold.pending = False
            raise_cancelled()


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Builds the game Sarvakai: Duskvane from the kit and your own disc "
                                                 "image, or removes the built game.")
    parser.add_argument("--kit", help="the installer's kit folder")
    parser.add_argument("--image", help="the disc image (.iso, .bin/.cue, .chd or .zso)")
    parser.add_argument("--remove", action="store_true", help="remove the built game and its menu entry")
    arguments = parser.parse_args(argv)
    if arguments.remove and (arguments.kit or arguments.image):
        parser.error("--remove takes no other option")
    if not arguments.remove and not (arguments.kit and arguments.image):
        parser.error("the arguments --kit and --image are required")
    return arguments


def remove_command():
    try:
        for path in remove_game():
            print(f"log Removed {path}.", flush=True)
    except BuildError as failure:
        print(f"error {one_line(failure)}", flush=True)
        return 1
    return 0


def main(argv=None):
    arguments = parse_arguments(argv)
    sys.stdout.reconfigure(encoding="utf-8", errors="replace")

    try:
        lock = take_build_lock(log_path())
        if arguments.remove:
            return remove_command()
        report = Report(log_path())
    except BuildError as failure:
        print(f"error {one_line(failure)}", flush=True)
        return 1
    for cancel in CANCEL_SIGNALS:
        signal.signal(cancel, raise_cancelled)
    build = None
    try:
        build = Build(Kit(arguments.kit), arguments.image, report)
        app = build.run()
        build.cleanup()
        report.line(f"done {app}")
        return 0
    except Cancelled:
        if build:
            build.cleanup()
            # What the user has now: the new disc stays even though the build stopped.
            if build.disc_replaced():
                report.line("error The disc was imported; the build was cancelled.")
        report.note("Cancelled.")
        report.close()
        end_by_signal()
        return 1
    except BuildError as failure:
        if build:
            build.cleanup()
        report.line(f"error {failure}")
        return 1
    except Exception as failure:  # the user sees one sentence; the log keeps the details
        report.note(traceback.format_exc())
        if build:
            build.cleanup()
        report.line(f"error The build failed unexpectedly ({type(failure).__name__}); the details are in "
                    f"{log_path()}.")
        return 1
    finally:
        report.close()
        lock.close()


if __name__ == "__main__":
    sys.exit(main())
