// The launcher window's status line, import block and buttons in the states the user meets.
import QtQuick
import QtTest
import Orvane.Launcher
import Orvane.LauncherTest
import Orvane.Logo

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

    Component {
        id: windowComponent
        LauncherWindow {}
    }

    SignalSpy { id: stopConfirmed; target: view; signalName: "stopImportConfirmed" }

    TestCase {
        name: "LauncherView"
        when: windowShown

        readonly property color green: Theme.goodText
        readonly property color red: Theme.badText
        readonly property color quiet: Theme.tertiaryText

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

        function init() {
            scripted.setState({})
            root.height = 380
            // A test that opened a window of its own may have left the test window inactive.
            root.Window.window.requestActivate()
            tryVerify(function() { return root.Window.window.active })
        }

        // The WCAG contrast ratio of two opaque colours.
        function contrast(a, b) {
            function channel(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
            function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b) }
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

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

        function test_returnKeyDoesNotPlayWhilePlayIsDisabled() {
            part("importButton").focus = false
            keyClick(Qt.Key_Return)
            compare(scripted.actions, [])
            scripted.setState({ installed: true, importing: true })
            tryVerify(function() { return part("cancelButton").activeFocus })
            keyClick(Qt.Key_Return)  // the only button shown, Cancel, has the focus
            compare(scripted.actions, ["cancel"])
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

        // Qt's own chooser, where the desktop has no portal, lists a DVD image (over 2 GiB) at its size.
        function test_chooserShowsSizesOverTwoGiB() {
            const picker = part("picker")
            picker.currentFolder = Drops.folderWithImageOf(3221225472)
            picker.open()
            tryVerify(function() { return picker.visible })
            // The chooser may still show the folder it had before for a moment: wait for the image's own entry.
            let size = null
            tryVerify(function() {
                const name = findChild(view.Window.contentItem, "entryName")
                size = findChild(view.Window.contentItem, "entrySize")
                return name !== null && name.text === "big disc.iso" && size !== null && size.text !== ""
            }, 5000, "the chooser lists the image")
            compare(size.text, Formats.dataSize(3221225472))
            verify(size.text.startsWith("3.2") || size.text.startsWith("3,2"), size.text)
            picker.reject()
            tryVerify(function() { return !picker.visible })
        }

        function test_statusSaysImportingWhileTheImportRuns() {
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            compare(part("status").text, "Importing\u2026")
            compareColor(part("status").color, quiet)
        }

        function test_ownCancelIsShownNeutral() {
            scripted.setState({ failed: true, cancelled: true, message: "Import cancelled." })
            compare(part("status").text, "Import cancelled.")
            compareColor(part("status").color, quiet)
        }

        function test_gameErrorOffersTheRunLog_data() {
            return [ { tag: "viewer opens it", opens: true }, { tag: "no viewer", opens: false } ]
        }

        function test_gameErrorOffersTheRunLog(data) {
            verify(!part("showLogButton").visible)
            scripted.setState({ installed: true, failed: true, logOffered: true, logOpens: data.opens,
                                runLog: "/home/you/orvane/logs/run-20250302-140509.log",
                                message: "The game stopped with status 3." })
            compare(part("status").text, "The game stopped with status 3.")
            compareColor(part("status").color, red)
            verify(part("showLogButton").visible)
            verify(!part("logPath").visible)
            mouseClick(part("showLogButton"))
            compare(scripted.actions, ["showLog"])
            compare(part("logPath").visible, !data.opens)
            compare(part("logPath").text, "Run log: /home/you/orvane/logs/run-20250302-140509.log")
        }

        function test_missingRuntimeIsToldBeforePlay() {
            verify(!part("runtimeNote").visible)
            scripted.setState({ installed: true, runtimeNote: "This Orvane has no game runtime: it goes in X." })
            verify(part("runtimeNote").visible)
            compare(part("runtimeNote").text, "This Orvane has no game runtime: it goes in X.")
            verify(!part("playButton").enabled)
        }

        function test_returnPressesTheFocusedButton() {
            scripted.setState({ installed: true })
            part("importButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const picker = part("picker")
            tryVerify(function() { return picker.visible })
            compare(scripted.actions, [])
            picker.reject()
            tryVerify(function() { return !picker.visible })
            verify(part("playButton").activeFocus, "focus goes back to the default button")
            keyClick(Qt.Key_Enter)
            compare(scripted.actions, ["play"])
        }

        function test_focusFollowsTheButtonsThatAreShown() {
            scripted.setState({ installed: true })
            view.focusDefaultButton()
            verify(part("playButton").activeFocus)
            scripted.setState({ installed: true, importing: true })
            tryVerify(function() { return part("cancelButton").activeFocus })
            scripted.setState({ installed: false })
            tryVerify(function() { return part("importButton").activeFocus })
            scripted.setState({ installed: true })
            tryVerify(function() { return part("playButton").activeFocus }, 1000, "the check's answer enables Play, which takes the focus")
        }

        function test_focusRingIsVisible() {
            scripted.setState({ installed: true })
            const play = part("playButton")
            part("importButton").forceActiveFocus(Qt.TabFocusReason)
            play.forceActiveFocus(Qt.TabFocusReason)
            const ring = findChild(play, "focusRing")
            verify(ring.visible)
            verify(ring.border.width >= 2)
            verify(contrast(ring.border.color, Qt.rgba(0.05, 0.05, 0.09, 1)) >= 3)
            part("importButton").forceActiveFocus(Qt.TabFocusReason)
            verify(!ring.visible)
        }

        function test_accentButtonTextKeepsItsContrast() {
            scripted.setState({ installed: true })
            const play = part("playButton")
            const text = play.palette.buttonText
            verify(contrast(text, play.accent) >= 4.5, "at rest")
            verify(contrast(text, Qt.lighter(play.accent, 1.08)) >= 4.5, "hovered")
            verify(contrast(text, Qt.darker(play.accent, 1.2)) >= 4.5, "pressed")
            compareColor(findChild(play, "buttonBackground").color, play.accent)
        }

        function test_replaceDiscShowsItsIconInTheLabelColour() {
            scripted.setState({ installed: true })
            const button = part("importButton")
            compare(button.text, "Replace Disc\u2026")
            verify(button.icon.source.toString().endsWith("opticaldisc.png"))
            compareColor(button.icon.color, button.palette.buttonText)
            verify(contrast(button.icon.color, Qt.rgba(0.12, 0.08, 0.16, 1)) >= 4.5)
        }

        function test_partsHaveAccessibleNames() {
            compare(part("progressBar").Accessible.name, "Import progress")
            compare(part("logo").Accessible.name, "Orvane")
        }

        function test_fitsAShortScreen() {
            // A screen 800 pixels high at twice the scale leaves less than 400 points below the title bar.
            root.height = 360
            scripted.setState({ installed: true, runtimeNote: "This Orvane has no game runtime: it goes in X." })
            const play = part("playButton")
            verify(play.mapToItem(view, 0, play.height).y <= view.height)
            verify(view.minimumHeight <= 360)
        }

        // Every state at the window's first size and at its minimum: each text reads at 4.5:1 or more on the
        // gradient's lighter end, and the buttons and the note at the foot are wholly in view.
        function test_readableAndWhole_data() {
            const longError = "Could not read the disc image: the image ends at sector 183402 of 412233, so it was "
                + "cut short or damaged while it was copied; make the image again from your disc."
            const noRuntime = "Orvane has no game runtime yet: put it in ~/.local/share/orvane/runtime, then "
                + "press Play."
            const states = [
                { tag: "first start", state: {} },
                { tag: "importing", state: { importing: true, progress: 0.42, currentFile: "DATA/MOVIES/OPENING.PSS" } },
                { tag: "imported", state: { installed: true, message: "Imported 12 files (3 MB)." } },
                { tag: "wrong disc", state: { failed: true, message: "This is not Sarvakai: Duskvane (USA, SLUS-29876)." } },
                { tag: "running", state: { installed: true, running: true } },
                { tag: "cancelled", state: { failed: true, cancelled: true, message: "Import cancelled." } },
                { tag: "no runtime", state: { installed: true, runtimeNote: noRuntime } },
                { tag: "long error", state: { failed: true, message: longError, runtimeNote: noRuntime } },
                { tag: "game error with its log", logPath: true,
                  state: { installed: true, failed: true, logOffered: true, logOpens: false,
                           runLog: "/home/someone/.local/state/orvane/run-20250302-140509.log",
                           message: "The game quit unexpectedly (status 3)." } },
            ]
            const rows = []
            for (const size of [[560, 380], [view.minimumWidth, view.minimumHeight]]) {
                for (const row of states)
                    rows.push(Object.assign({}, row, { tag: row.tag + " at " + size.join("x"), size: size }))
            }
            return rows
        }

        function test_readableAndWhole(data) {
            root.width = data.size[0]
            root.height = data.size[1]
            scripted.setState(data.state)
            view.showsLogPath = data.logPath === true
            waitForRendering(view)
            compare(Drops.faintTexts(view, Theme.gradientBottom), [])
            compare(Drops.cutOffParts(view, ["importButton", "playButton", "cancelButton", "showLogButton", "logPath",
                                             "status", "runtimeNote", "footer"]), [])
        }

        function cleanup() {
            root.width = 560
            root.height = 380
            view.showsLogPath = false
        }

        function test_paletteReadsOnEveryBackground_data() {
            return Object.keys(Theme.textColours).map(name => ({ tag: name, colour: Theme.textColours[name] }))
        }

        function test_paletteReadsOnEveryBackground(data) {
            for (const background of [Theme.gradientTop, Theme.gradientBottom, Theme.dialogBackground]) {
                const drawn = Qt.tint(background, data.colour)
                verify(Drops.contrast(drawn, background) >= 4.5, data.tag + " on " + background)
            }
        }

        function test_longErrorsWrapInsideTheWindow() {
            const sentence = "Could not read the disc image: " + "the sector table is damaged and ".repeat(8) + "stops."
            scripted.setState({ failed: true, message: sentence })
            const status = part("status")
            verify(status.lineCount > 1)
            verify(status.mapToItem(view, status.width, 0).x <= view.width)
        }

        function test_quitAndCloseKeysCloseTheWindow_data() {
            return [ { tag: "Ctrl+Q", key: Qt.Key_Q }, { tag: "Ctrl+W", key: Qt.Key_W } ]
        }

        function test_quitAndCloseKeysCloseTheWindow(data) {
            const window = createTemporaryObject(windowComponent, root, { model: scripted })
            window.requestActivate()
            tryVerify(function() { return window.active })
            const windowView = findChild(window.contentItem, "launcherView")
            // During an import the keys ask first, as closing the window does.
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            Drops.keyClick(window, data.key, Qt.ControlModifier)
            tryVerify(function() { return findChild(windowView, "stopImportDialog").opened })
            verify(window.visible)
            findChild(windowView, "stopImportDialog").close()
            scripted.setState({ installed: true })
            Drops.keyClick(window, data.key, Qt.ControlModifier)
            tryVerify(function() { return !window.visible })
        }

        function test_windowKeepsItsSizeWhileTheContentChanges() {
            const window = createTemporaryObject(windowComponent, root, { model: scripted })
            tryVerify(function() { return window.visible })
            const size = Qt.size(window.width, window.height)
            scripted.setState({ failed: true, runtimeNote: "Orvane has no game runtime yet: put it in a folder named "
                                + "runtime in your data folder.", message: "A long message. ".repeat(20) })
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            compare(Qt.size(window.width, window.height), size)
        }

        function test_closingDuringAnImportAsksAndStopsItFirst() {
            failOnWarning(/Binding loop/)
            const window = createTemporaryObject(windowComponent, root, { model: scripted })
            window.requestActivate()
            tryVerify(function() { return window.active })
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            window.close()
            verify(window.visible, "the window stays while the import runs")
            const windowView = findChild(window.contentItem, "launcherView")
            const dialog = findChild(windowView, "stopImportDialog")
            tryVerify(function() { return dialog.opened })
            const keep = findChild(windowView, "keepImportingButton")
            tryVerify(function() { return keep.activeFocus }, 1000, "focus on " + window.activeFocusItem + " keep " + keep)
            mouseClick(findChild(windowView, "stopImportButton"))
            compare(scripted.actions, ["cancel"])
            verify(window.visible, "the window waits for the importer to end")
            scripted.setState({})
            verify(!window.visible)
        }

        function test_keepImportingLeavesTheImportAlone() {
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            view.askToStopImport()
            const dialog = part("stopImportDialog")
            tryVerify(function() { return dialog.opened })
            keyClick(Qt.Key_Return)  // the focused "Keep Importing"
            tryVerify(function() { return !dialog.visible })
            compare(stopConfirmed.count, 0)
            compare(scripted.actions, [])
            verify(part("cancelButton").activeFocus)
        }

        function test_importEndingByItselfClosesTheStopQuestion() {
            scripted.setState({ importing: true, currentFile: "my disc.iso" })
            view.askToStopImport()
            const dialog = part("stopImportDialog")
            tryVerify(function() { return dialog.opened })
            scripted.setState({ installed: true, message: "Imported 12 files (40 MB)." })
            tryVerify(function() { return !dialog.visible })
            tryVerify(function() { return part("playButton").activeFocus })
            compare(stopConfirmed.count, 0)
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
