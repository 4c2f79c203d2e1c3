// The keyboard focus follows the real model through an import, a game that fails, one that ends normally, a failed
// import and a cancelled one: after each change it rests on an enabled, shown button with its ring, and Return
// presses that button.
import QtQuick
import QtTest
import Orvane.Launcher
import Orvane.LauncherTest

Item {
    id: root
    width: 560
    height: 380

    FakeLauncher { id: fake }

    LauncherView {
        id: view
        anchors.fill: parent
        model: fake.model
    }

    TestCase {
        name: "LauncherFocus"
        when: windowShown

        readonly property var model: fake.model
        readonly property url image: "file:///discs/my disc.iso"

        function verifyFocusOn(name, moment) {
            const window = root.Window.window
            tryVerify(function() { return window.activeFocusItem && window.activeFocusItem.objectName === name },
                      5000, moment + ": the focus is on " + window.activeFocusItem + ", not on " + name)
            const button = window.activeFocusItem
            verify(button.enabled && button.visible, moment + ": the focused button can be pressed")
            verify(findChild(button, "focusRing").visible, moment + ": the focus ring shows")
        }

        function importWith(chunks) {
            verify(fake.setImportChunks(chunks))
            model.importImage(image)
            verify(model.importing)
            verifyFocusOn("cancelButton", "importing")
        }

        function test_focusFollowsEveryChangeOfState() {
            root.Window.window.requestActivate()
            tryVerify(function() { return root.Window.window.active })
            verifyFocusOn("importButton", "nothing imported")

            importWith(["progress 1 2 A.BIN\\n", "@mark", "result 0 Imported 1 file (1 MB).\\n"])
            tryVerify(function() { return !model.importing && model.installed }, 5000)
            verifyFocusOn("playButton", "import finished")

            // The fake game may end before a poll sees it running: its starts are counted as they happen.
            let starts = 0
            model.runningChanged.connect(function() { if (model.running) ++starts })
            fake.setGameExits("3 0")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return starts === 1 }, 5000, "Return starts the game")
            tryVerify(function() { return !model.running }, 5000)
            compare(model.statusText, "The game quit unexpectedly (status 3).")
            verifyFocusOn("playButton", "game ended with an error")

            keyClick(Qt.Key_Return)
            tryVerify(function() { return starts === 2 }, 5000, "Return starts the game again")
            tryVerify(function() { return !model.running }, 5000)
            compare(model.statusText, "Disc ready")
            verifyFocusOn("playButton", "game ended normally")

            importWith(["result 3 This is not the disc.\\n"])
            tryVerify(function() { return !model.importing }, 5000)
            verify(model.failed)
            verifyFocusOn("playButton", "import failed")

            importWith(["@stoppable"])
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !model.importing }, 5000, "Return on Cancel stops the import")
            compare(model.statusText, "Import cancelled. Your current disc is unchanged.")
            verifyFocusOn("playButton", "import cancelled")
        }
    }
}
