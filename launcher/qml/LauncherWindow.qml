// The launcher's single window "Orvane": it opens at its view's size, or smaller on a short screen, and keeps the
// size it has until the user changes it. Ctrl+Q and Ctrl+W close it. Closing it during an import asks first; once
// the user agrees the import is stopped, so the importer can remove what it copied, and the window closes when it
// has ended.
import QtQuick
import QtQuick.Window
import Orvane.Launcher

Window {
    id: window

    required property LauncherModel model
    property bool closeAfterImport: false

    title: "Orvane"
    // Set once, not bound: a window that follows its content would change its height by itself during work.
    Component.onCompleted: {
        width = view.implicitWidth
        height = Math.min(view.implicitHeight,
                          Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : view.implicitHeight)
        visible = true
    }
    minimumWidth: view.minimumWidth
    minimumHeight: view.minimumHeight
    color: "black"

    onClosing: (close) => {
        if (!window.model.importing) return
        close.accepted = false
        if (!window.closeAfterImport) view.askToStopImport()
    }

    Shortcut {
        // Named rather than the platform's standard keys, which a desktop without a theme leaves empty.
        sequences: ["Ctrl+Q", "Ctrl+W"]
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }

    Connections {
        target: window.model
        function onImportingChanged() {
            if (window.closeAfterImport && !window.model.importing) window.close()
        }
    }

    LauncherView {
        id: view
        objectName: "launcherView"
        anchors.fill: parent
        model: window.model
        onStopImportConfirmed: {
            window.closeAfterImport = true
            window.model.cancelImport()
        }
    }
}
