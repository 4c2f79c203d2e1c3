// The installer's one window, titled "Orvane Installer": it opens at its content's size, or smaller on a short
// screen, and keeps the size it has until the user changes it. Ctrl+Q and Ctrl+W close it. Closing it during a build asks first; once the user agrees the build is stopped,
// compilers and all, and the window closes when it has ended.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Window

Window {
    id: window
    required property InstallerModel model
    property bool closeAfterBuild: false

    title: "Orvane Installer"
    // Set once, not bound: a window that follows its content would change its height by itself during work.
    Component.onCompleted: {
        width = content.implicitWidth
        height = Math.min(content.implicitHeight,
                          Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : content.implicitHeight)
        visible = true
    }
    minimumWidth: content.minimumWidth
    minimumHeight: content.minimumHeight
    color: Theme.gradientTop

    onClosing: (close) => {
        if (window.model.phase !== InstallerModel.Working) return
        close.accepted = false
        if (!window.closeAfterBuild) content.askToStopBuild()
    }

    Shortcut {
        // Named rather than the platform's standard keys, which a desktop without a theme leaves empty.
        sequences: ["Ctrl+Q", "Ctrl+W"]
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }

    Connections {
        target: window.model
        function onPhaseChanged() {
            if (window.closeAfterBuild && window.model.phase !== InstallerModel.Working) window.close()
        }
    }

    InstallerView {
        id: content
        objectName: "installerView"
        anchors.fill: parent
        model: window.model
        onStopBuildConfirmed: {
            window.closeAfterBuild = true
            window.model.cancel()
        }
    }
}
