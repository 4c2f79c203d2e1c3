// The installer window in each phase: spinner, tools request, drop area, build steps, result and failure, and
// files dropped on it.
import QtQuick
import QtTest
import Orvane.Installer
import Orvane.Installer.Testing
import Orvane.Logo

TestCase {
    id: testCase
    name: "InstallerView"
    width: 600
    height: 460
    visible: true
    when: windowShown

    readonly property string sleeping: "print('step 0 Import the disc', flush=True)\ntime.sleep(30)"

    SignalSpy {
        id: phaseSpy
        signalName: "phaseChanged"
    }

    Component {
        id: viewComponent
        InstallerView {}
    }

    Component {
        id: windowComponent
        InstallerWindow {}
    }

    // The WCAG contrast ratio of two opaque colours.
    function contrast(a, b) {
        function channel(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
        function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b) }
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The models of the previous test go once its views are gone.
    function init() {
        Fixture.reset()
    }

    function makeView(tools, script) {
        const model = Fixture.model(tools, script)
        const view = createTemporaryObject(viewComponent, testCase, { model: model })
        verify(view !== null)
        return view
    }

    function part(view, name) {
        const item = findChild(view, name)
        verify(item !== null, name)
        return item
    }

    // The parts shown, by object name.
    function shownParts(view) {
        return ["spinner", "toolsRequest", "dropZone", "failureDetails", "buildProgressPart", "buildResult"]
            .filter(name => part(view, name).visible)
    }

    // Colours as the window draws them, eight bits a channel.
    function compareColours(actual, expected, what) {
        compare(String(actual), String(Qt.color(expected)), what)
    }

    // The model's phase follows child processes, which a loaded machine may start slowly.
    function waitForPhase(model, phase) {
        tryCompare(model, "phase", phase, 30000)
    }

    function startBuild(view) {
        view.model.install(Fixture.image("disc.iso"))
        compare(view.model.phase, InstallerModel.Working)
    }

    function test_spinnerUntilToolsAreFound() {
        const view = makeView("slow", "")
        compare(shownParts(view), ["spinner"])
        verify(part(view, "spinner").running)
        waitForPhase(view.model, InstallerModel.Ready)
        compare(shownParts(view), ["dropZone"])
    }

    function test_toolsRequestWithFollowUpAndCheckAgain() {
        const view = makeView("missing", "")
        waitForPhase(view.model, InstallerModel.NeedsTools)
        compare(shownParts(view), ["toolsRequest"])
        const message = part(view, "toolsMessage")
        verify(!message.visible)

        mouseClick(part(view, "installToolsButton"))
        tryCompare(message, "text", "Follow the Command Line Tools installer, then click Check Again.", 30000)
        verify(message.visible)
        compare(view.model.phase, InstallerModel.NeedsTools)

        mouseClick(part(view, "checkAgainButton"))
        compare(shownParts(view), ["spinner"])
        waitForPhase(view.model, InstallerModel.NeedsTools)
    }

    function test_dashedOutlineWhileTargeted() {
        const view = makeView("there", "")
        waitForPhase(view.model, InstallerModel.Ready)
        const outline = part(view, "dropOutline")
        compareColours(outline.color, Qt.rgba(1, 1, 1, 0.35), "outline")
        verify(Fixture.drag(view, [Fixture.image("a.iso")], false))
        verify(view.targeted)
        compareColours(outline.color, "#7b3fc4", "outline while targeted")
        Fixture.leave(view)
        verify(!view.targeted)
        compareColours(outline.color, Qt.rgba(1, 1, 1, 0.35), "outline")
    }

    function test_stepRows_data() {
        const done = ["checkmark.circle.fill", "green"]
        const current = ["circle.dotted", "current"]
        const waiting = ["circle", "waiting"]
        return [
            { tag: "first step", step: 0, rows: [current, waiting, waiting, waiting, waiting] },
            { tag: "third step", step: 2, rows: [done, done, current, waiting, waiting] },
            { tag: "last step", step: 4, rows: [done, done, done, done, current] },
            { tag: "beyond the last", step: 5, rows: [done, done, done, done, done] },
        ]
    }

    function test_stepRows(data) {
        const view = makeView("there", "print('step " + data.step + " Some step', flush=True)\n"
                                       + "print('progress 3 4 routines.cpp', flush=True)\ntime.sleep(30)")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        tryCompare(view.model, "detail", "routines.cpp", 30000)
        compare(shownParts(view), ["buildProgressPart"])

        const colours = {
            green: Qt.color("#34c759"), current: Qt.rgba(1, 1, 1, 0.9), waiting: Qt.rgba(1, 1, 1, 0.45)
        }
        const names = ["Import the disc", "Translate the game code", "Compile", "Link",
                       Qt.platform.os === "osx" ? "Put Orvane.app together" : "Put the game together"]
        const rows = part(view, "stepRows")
        compare(rows.count, 5)
        for (let i = 0; i < 5; ++i) {
            const symbol = findChild(rows.itemAt(i), "stepSymbol")
            const label = findChild(rows.itemAt(i), "stepName")
            compare(label.text, names[i])
            compare(symbol.name, data.rows[i][0], "row " + i)
            compareColours(symbol.color, colours[data.rows[i][1]], "symbol colour of row " + i)
            const nameColour = data.rows[i][1] === "waiting" ? Qt.rgba(1, 1, 1, 0.6) : Qt.rgba(1, 1, 1, 0.9)
            compareColours(label.color, nameColour, "name colour of row " + i)
        }
        compare(part(view, "buildProgress").value, 0.75)
        compare(part(view, "buildDetail").text, "routines.cpp")

        mouseClick(part(view, "cancelButton"))
        waitForPhase(view.model, InstallerModel.Failed)
        compare(view.model.message, "Cancelled.")
    }

    function test_finishedShowsResultAndOpens() {
        const view = makeView("there", "print('done /tmp/Orvane.app')")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, InstallerModel.Finished)
        compare(shownParts(view), ["buildResult"])
        mouseClick(part(view, "openButton"))
        compare(Fixture.opened, 1)
    }

    function test_longFailureShowsEightSelectableLines() {
        const view = makeView("there", "for i in range(12): print('problem line %d' % i)\nsys.exit(1)")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, InstallerModel.Failed)
        compare(shownParts(view), ["dropZone", "failureDetails"])

        const text = part(view, "failureText")
        compare(text.text, view.model.message)
        verify(text.text.startsWith("problem line 0\nproblem line 1\n"))
        // Messages are set in the window's one font, like every other text.
        compare(text.font.family, part(view, "footer").font.family)
        const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", testCase)
        metrics.font = text.font
        // The column lays itself out on the next polish, not when the text changes.
        tryVerify(() => Math.abs(text.parent.height - 8 * metrics.lineSpacing) <= 0.5, 5000,
                  "the details show eight lines")
        verify(text.contentHeight > text.parent.height, "twelve lines do not all show")

        text.selectAll()
        compare(text.selectedText, view.model.message)

        mouseClick(part(view, "showLogButton"))
        compare(Fixture.revealed, 1)
    }

    function test_dropStartsBuildForFirstFileOnly() {
        const view = makeView("there", sleeping)
        waitForPhase(view.model, InstallerModel.Ready)
        verify(Fixture.drag(view, [Fixture.image("first.iso"), Fixture.image("second.chd")], true))
        compare(view.model.phase, InstallerModel.Working)
        compare(view.model.detail, "first.iso")
        verify(!view.targeted)
        view.model.cancel()
        waitForPhase(view.model, InstallerModel.Failed)
    }

    function test_dropWhileBuildingChangesNothing() {
        const view = makeView("there", "time.sleep(30)")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        compare(view.model.detail, "disc.iso")
        Fixture.drag(view, [Fixture.image("other.iso")], true)
        compare(view.model.detail, "disc.iso")
        compare(view.model.phase, InstallerModel.Working)
        view.model.cancel()
        waitForPhase(view.model, InstallerModel.Failed)
    }

    function test_dropWithoutFilesIsRefused() {
        const view = makeView("there", sleeping)
        waitForPhase(view.model, InstallerModel.Ready)
        verify(!Fixture.drag(view, [], true))
        compare(view.model.phase, InstallerModel.Ready)
    }

    function test_dropOnFinishedWindowStartsNewBuild() {
        const view = makeView("there", "print('done /tmp/Orvane.app')")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, InstallerModel.Finished)
        verify(Fixture.drag(view, [Fixture.image("again.iso")], true))
        compare(view.model.detail, "again.iso")
        waitForPhase(view.model, InstallerModel.Finished)
    }

    function test_returnPressesTheFocusedButtonAndFocusFollowsThePhase() {
        const view = makeView("there", sleeping)
        waitForPhase(view.model, InstallerModel.Ready)
        const choose = part(view, "chooseButton")
        tryVerify(function() { return choose.activeFocus })
        keyClick(Qt.Key_Return)
        const chooser = part(view, "chooser")
        tryVerify(function() { return chooser.visible })
        chooser.reject()
        tryVerify(function() { return !chooser.visible })
        verify(choose.activeFocus, "focus comes back to the button after the chooser")

        startBuild(view)
        const cancel = part(view, "cancelButton")
        tryVerify(function() { return cancel.activeFocus }, 5000, "the chooser's button is gone; Cancel takes the focus")
        verify(findChild(cancel, "focusRing").visible)
        keyClick(Qt.Key_Enter)
        waitForPhase(view.model, InstallerModel.Failed)
        tryVerify(function() { return choose.activeFocus })
    }

    // After every change of phase the focus rests on the phase's button, shown, enabled and ringed.
    function verifyFocusOn(view, name, moment) {
        const window = view.Window.window
        tryVerify(function() { return window.activeFocusItem && window.activeFocusItem.objectName === name },
                  5000, moment + ": the focus is on " + window.activeFocusItem + ", not on " + name)
        const button = window.activeFocusItem
        verify(button.enabled && button.visible, moment + ": the focused button can be pressed")
        verify(findChild(button, "focusRing").visible, moment + ": the focus ring shows")
    }

    function test_focusFollowsTheToolsCheck() {
        const view = makeView("missing", "")
        waitForPhase(view.model, InstallerModel.NeedsTools)
        verifyFocusOn(view, "installToolsButton", "tools missing")
        keyClick(Qt.Key_Tab)
        verifyFocusOn(view, "checkAgainButton", "tabbed")
        // The check may be over before keyClick returns, so its phases are counted rather than looked at.
        phaseSpy.target = view.model
        phaseSpy.clear()
        keyClick(Qt.Key_Return)
        tryVerify(function() { return phaseSpy.count >= 2 }, 30000, "the tools were checked again")
        compare(view.model.phase, InstallerModel.NeedsTools)
        verifyFocusOn(view, "installToolsButton", "checked again")
    }

    function test_focusFollowsTheBuildsEnds_data() {
        return [
            { tag: "finished", script: "print('done /tmp/Orvane.app')", phase: InstallerModel.Finished,
              button: "openButton" },
            { tag: "failed", script: "print('error The disc image could not be read.')\nsys.exit(1)",
              phase: InstallerModel.Failed, button: "chooseButton" },
        ]
    }

    function test_focusFollowsTheBuildsEnds(data) {
        const view = makeView("there", data.script)
        waitForPhase(view.model, InstallerModel.Ready)
        verifyFocusOn(view, "chooseButton", "ready")
        for (const round of ["first build", "second build"]) {
            verify(Fixture.drag(view, [Fixture.image("disc.iso")], true))
            verifyFocusOn(view, "cancelButton", round + " working")
            waitForPhase(view.model, data.phase)
            verifyFocusOn(view, data.button, round + " ended")
        }
        keyClick(Qt.Key_Return)
        if (data.phase === InstallerModel.Finished) {
            compare(Fixture.opened, 1)
        } else {
            const chooser = part(view, "chooser")
            tryVerify(function() { return chooser.visible })
            chooser.reject()
        }
    }

    function test_buildEndingByItselfClosesTheStopQuestion() {
        const view = makeView("there", "print('step 0 Import the disc', flush=True)\ntime.sleep(1)\nprint('done /tmp/Orvane.app')")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        view.askToStopBuild()
        const dialog = part(view, "stopBuildDialog")
        tryVerify(function() { return dialog.opened })
        waitForPhase(view.model, InstallerModel.Finished)
        tryVerify(function() { return !dialog.visible })
        verifyFocusOn(view, "openButton", "build ended while asked")
    }

    function test_accentButtonsKeepTheirTextReadable() {
        const view = makeView("there", "")
        waitForPhase(view.model, InstallerModel.Ready)
        const choose = part(view, "chooseButton")
        verify(contrast(choose.palette.buttonText, choose.accent) >= 4.5)
        verify(contrast(choose.palette.buttonText, Qt.lighter(choose.accent, 1.08)) >= 4.5, "hovered")
        compareColours(findChild(choose, "buttonBackground").color, choose.accent, "filled with the accent")
    }

    function test_partsHaveAccessibleNames() {
        const view = makeView("there", "")
        compare(part(view, "dropZone").Accessible.name, "Drop area for your disc image")
        compare(part(view, "buildProgress").Accessible.name, "Build progress")
    }

    function test_everyEndShowsTheInstallLogsPath_data() {
        return [ { tag: "finished", script: "print('done /tmp/Orvane.app')", phase: InstallerModel.Finished,
                   part: "buildResult" },
                 { tag: "failed", script: "print('error Clean failure.')\nsys.exit(1)", phase: InstallerModel.Failed,
                   part: "failureDetails" } ]
    }

    function test_everyEndShowsTheInstallLogsPath(data) {
        const view = makeView("there", data.script)
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, data.phase)
        const path = findChild(part(view, data.part), "logPath")
        verify(path.visible)
        compare(path.text, "install.log: " + view.model.logPath)
        verify(view.model.logPath.endsWith("install.log"))
    }

    function test_finishedWithoutRuntimeSaysSo() {
        const view = makeView("there", "print('done /nonexistent/Orvane.app')")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, InstallerModel.Finished)
        compare(part(view, "resultText").text, view.model.resultText)
        verify(part(view, "resultText").text.indexOf("playing needs the game runtime, which is not installed") >= 0)
    }

    function test_ownCancelIsNotShownAsAnError() {
        const view = makeView("there", sleeping)
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        view.model.cancel()
        waitForPhase(view.model, InstallerModel.Failed)
        compare(view.model.message, "Cancelled.")
        compareColours(part(view, "failureText").color, Qt.rgba(1, 1, 1, 0.7), "neutral")
    }

    // Every phase at the window's first size and at its minimum: each text reads at 4.5:1 or more on the
    // gradient's lighter end, and the phase's buttons and the note at the foot are wholly in view.
    function test_readableAndWhole_data() {
        const importing = "print('step 0 Import the disc', flush=True)\n"
            + "print('progress 1288490188 3221225472 DATA/MOVIES/OPENING.PSS', flush=True)\ntime.sleep(30)"
        const longFailure = "for i in range(12): print('problem line %d of the compiler, long enough to wrap "
            + "at the smallest width' % i)\nsys.exit(1)"
        const phases = [
            { tag: "needs tools", tools: "missing", script: "", phase: InstallerModel.NeedsTools },
            { tag: "ready", tools: "there", script: "", phase: InstallerModel.Ready },
            { tag: "importing", tools: "there", script: importing, phase: InstallerModel.Working },
            { tag: "long failure", tools: "there", script: longFailure, phase: InstallerModel.Failed },
            { tag: "cancelled", tools: "there", script: sleeping, phase: InstallerModel.Failed, cancel: true },
            { tag: "finished", tools: "there", script: "print('done /nonexistent/Orvane.app')",
              phase: InstallerModel.Finished },
        ]
        const rows = []
        for (const size of [[600, 580], [440, 320]]) {
            for (const row of phases)
                rows.push(Object.assign({}, row, { tag: row.tag + " at " + size.join("x"), size: size }))
        }
        return rows
    }

    function test_readableAndWhole(data) {
        const view = makeView(data.tools, data.script)
        view.width = data.size[0]
        view.height = data.size[1]
        if (data.phase !== InstallerModel.NeedsTools) {
            waitForPhase(view.model, InstallerModel.Ready)
            if (data.phase !== InstallerModel.Ready) startBuild(view)
            if (data.cancel) view.model.cancel()
        }
        waitForPhase(view.model, data.phase)
        if (data.tag.startsWith("importing")) tryVerify(() => view.model.progressText !== "", 10000)
        waitForRendering(view)
        compare(Fixture.faintTexts(view, Theme.gradientBottom), [])
        compare(Fixture.cutOffParts(view, ["installToolsButton", "checkAgainButton", "chooseButton", "cancelButton",
                                           "showLogButton", "openButton", "progressText", "runtimeText", "footer",
                                           "removeButton"]), [])
    }

    function test_saysBeforeABuildWhetherTheGameCanBePlayed() {
        const view = makeView("there", sleeping)
        waitForPhase(view.model, InstallerModel.Ready)
        const runtime = part(view, "runtimeText")
        verify(runtime.visible)
        verify(view.model.runtimeText.startsWith("Orvane will import your disc"), view.model.runtimeText)
        compare(runtime.text, view.model.runtimeText)
        startBuild(view)
        verify(!runtime.visible, "the build has begun")
        view.model.cancel()
        waitForPhase(view.model, InstallerModel.Failed)
    }

    function test_removeGameDataAsksThenRemoves() {
        const disc = Fixture.homeWithGameData()
        const view = makeView("there", "import shutil\nassert sys.argv[1:] == ['--remove']\nprint('log Removed.')")
        waitForPhase(view.model, InstallerModel.Ready)
        const button = part(view, "removeButton")
        verify(button.visible)
        compare(button.text, "Remove Game Data\u2026")
        mouseClick(button)
        const dialog = part(view, "removeDialog")
        tryVerify(() => dialog.opened)
        // Return keeps the data: the focus starts on Cancel.
        keyClick(Qt.Key_Return)
        tryVerify(() => !dialog.visible)
        verify(view.model.hasGameData)

        mouseClick(button)
        tryVerify(() => dialog.opened)
        mouseClick(findChild(dialog, "confirmRemoveButton"))
        tryVerify(() => !view.model.removing && view.model.notice !== "", 10000)
        compare(part(view, "notice").text, view.model.notice)
        verify(!view.model.noticeFailed, view.model.notice)
        verify(!view.model.hasGameData, disc + " is gone")
        verify(!button.visible)
    }

    function test_longErrorsWrapInsideTheWindow() {
        const view = makeView("there", "print('error ' + 'The disc image could not be read at sector 1234. ' * 6)\nsys.exit(1)")
        waitForPhase(view.model, InstallerModel.Ready)
        startBuild(view)
        waitForPhase(view.model, InstallerModel.Failed)
        const text = part(view, "failureText")
        verify(text.lineCount > 1)
        verify(text.mapToItem(view, text.contentWidth, 0).x <= view.width)
    }

    function test_fitsAShortScreen() {
        // A screen 800 pixels high at twice the scale leaves less than 400 points below the title bar.
        const model = Fixture.model("there", "")
        const view = createTemporaryObject(viewComponent, testCase, { model: model, height: 360 })
        waitForPhase(model, InstallerModel.Ready)
        const choose = part(view, "chooseButton")
        verify(choose.mapToItem(view, 0, choose.height).y <= 360)
        verify(view.minimumHeight <= 360)
    }

    function test_closingDuringABuildAsksAndStopsItFirst() {
        failOnWarning(/Binding loop/)
        const model = Fixture.model("there", sleeping)
        const window = createTemporaryObject(windowComponent, testCase, { model: model })
        window.requestActivate()
        waitForPhase(model, InstallerModel.Ready)
        model.install(Fixture.image("disc.iso"))
        compare(model.phase, InstallerModel.Working)
        window.close()
        verify(window.visible, "the window stays while the build runs")
        const windowView = findChild(window.contentItem, "installerView")
        const dialog = findChild(windowView, "stopBuildDialog")
        tryVerify(function() { return dialog.opened })
        mouseClick(findChild(windowView, "stopBuildButton"))
        waitForPhase(model, InstallerModel.Failed)
        tryVerify(function() { return !window.visible })
    }
}
