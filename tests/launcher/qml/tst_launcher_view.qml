// The launcher window's status line, import block and buttons in the states the user meets.
import QtQuick
import QtTest
import Orvane.Launcher
import Orvane.LauncherTest

Item {
    id: root
    width: 560
    height: 380

    ScriptedLauncherModel { id: scripted }

    LauncherView {
        id: view
        anchors.fill: parent
        model: scripted
    }

    TestCase {
        name: "LauncherView"
        when: windowShown

        readonly property color green: Qt.rgba(0.2, 0.78, 0.35, 0.9)
        readonly property color red: Qt.rgba(1, 0.23, 0.19, 0.9)
        readonly property color quiet: Qt.rgba(1, 1, 1, 0.6)

        function part(name) {
            const item = findChild(view, name)
            verify(item, name)
            return item
        }

        function compareColor(actual, expected) {
            fuzzyCompare(actual.r, expected.r, 0.01)
            fuzzyCompare(actual.g, expected.g, 0.01)
            fuzzyCompare(actual.b, expected.b, 0.01)
            fuzzyCompare(actual.a, expected.a, 0.01)
        }

        function init() { scripted.setState({}) }

        function test_firstStart() {
            compare(part("status").text, "No disc imported yet")
            compareColor(part("status").color, quiet)
            verify(part("buttonRow").visible)
            verify(!part("importBlock").visible)
            compare(part("importButton").text, "Import Disc\u2026")
            verify(part("importButton").enabled)
            compare(part("playButton").text, "Play")
            verify(!part("playButton").enabled)
        }

        function test_afterSuccessfulImport() {
            scripted.setState({ installed: true, message: "Imported 12 files (40 MB)." })
            compare(part("status").text, "Imported 12 files (40 MB).")
            compareColor(part("status").color, green)
            compare(part("importButton").text, "Replace Disc\u2026")
            verify(part("playButton").enabled)
        }

        function test_afterFailedImport_data() {
            return [ { tag: "nothing installed", installed: false }, { tag: "old disc kept", installed: true } ]
        }

        function test_afterFailedImport(data) {
            scripted.setState({ installed: data.installed, failed: true,
                                message: "This is not Sarvakai: Duskvane (USA, SLUS-29876)." })
            compare(part("status").text, "This is not Sarvakai: Duskvane (USA, SLUS-29876).")
            compareColor(part("status").color, red)
            compare(part("playButton").enabled, data.installed)
        }

        function test_discReady() {
            scripted.setState({ installed: true, failed: true })
            compare(part("status").text, "Disc ready")
            compareColor(part("status").color, green)
        }

        function test_running_data() {
            return [ { tag: "installed", installed: true, color: green },
                     { tag: "not installed", installed: false, color: quiet } ]
        }

        function test_running(data) {
            scripted.setState({ installed: data.installed, running: true })
            compare(part("status").text, "Orvane is running")
            compareColor(part("status").color, data.color)
            verify(!part("importButton").enabled)
            compare(part("playButton").text, "Running\u2026")
            verify(!part("playButton").enabled)
        }

        function test_importBlock_data() {
            return [ { tag: "start", progress: 0, file: "my disc.iso", line: "0%  my disc.iso" },
                     { tag: "part", progress: 0.4276, file: "DATA/MOVIE.PSS", line: "42%  DATA/MOVIE.PSS" },
                     { tag: "almost", progress: 0.999, file: "LAST.BIN", line: "99%  LAST.BIN" },
                     { tag: "done", progress: 1.0, file: "LAST.BIN", line: "100%  LAST.BIN" } ]
        }

        function test_importBlock(data) {
            scripted.setState({ importing: true, progress: data.progress, currentFile: data.file })
            verify(part("importBlock").visible)
            verify(!part("buttonRow").visible)
            compare(part("progressLine").text, data.line)
            compare(part("progressBar").value, data.progress)
            verify(part("progressBar").width <= 380)
        }

        function test_cancelAsksTheModel() {
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            mouseClick(part("cancelButton"))
            compare(scripted.actions, ["cancel"])
        }

        function test_playButtonAndReturnKeyStartTheGame() {
            scripted.setState({ installed: true })
            mouseClick(part("playButton"))
            compare(scripted.actions, ["play"])
            keyClick(Qt.Key_Return)
            compare(scripted.actions, ["play", "play"])
        }

        function test_returnKeyDoesNothingWhilePlayIsDisabled() {
            keyClick(Qt.Key_Return)
            scripted.setState({ installed: true, importing: true })
            keyClick(Qt.Key_Return)
            compare(scripted.actions, [])
        }

        function test_importButtonOpensTheChooserForDiscImages() {
            const picker = part("picker")
            compare(picker.nameFilters, ["Disc images (*.iso *.bin *.cue *.chd *.zso)"])
            verify(picker.currentFolder.toString().startsWith("file:///"))
            mouseClick(part("importButton"))
            tryVerify(function() { return picker.visible })
            picker.reject()
            tryVerify(function() { return !picker.visible })
            compare(scripted.actions, [])
        }

        function test_droppedImageIsImported() {
            verify(Drops.drop(view, ["file:///discs/my%20disc.chd", "file:///discs/second.iso"]))
            compare(scripted.actions, ["import file:///discs/my disc.chd"])
        }

        function test_dropsAreRefusedWhileImportingOrRunning_data() {
            return [{ tag: "importing", state: { importing: true } }, { tag: "running", state: { running: true } }]
        }

        function test_dropsAreRefusedWhileImportingOrRunning(data) {
            scripted.setState(data.state)
            verify(!Drops.drop(view, ["file:///discs/my.iso"]))
            compare(scripted.actions, [])
        }

        function test_dropWithoutFilesIsRefused() {
            verify(!Drops.drop(view, []))
            compare(scripted.actions, [])
        }

        function test_logoFallsBackToTheNameWithoutTheWordmark() {
            const logo = part("logo")
            verify(!logo.showsPicture)
            compare(logo.height, 56)
            const name = findChild(logo, "wordmarkText")
            verify(name && name.visible)
            compare(name.text, "ORVANE")
        }
    }
}
