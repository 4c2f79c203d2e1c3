// The installer's one window, titled "Orvane Installer": it opens at its content's size, or smaller on a short
// screen, and can be resized. Closing it during a build asks first; once the user agrees the build is stopped,
// compilers and all, and the window closes when it has ended.
import QtQuick
import Orvane.Installer
import QtQuick.Window

Window {
    id: window
    required property InstallerModel model
    property bool closeAfterBuild: false

    title: "Orvane Installer"
    visible: true
    width: content.implicitWidth
    height: Math.min(content.implicitHeight,
                     Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : content.implicitHeight)
    minimumWidth: content.minimumWidth
    minimumHeight: content.minimumHeight
    color: Theme.gradientTop

    onClosing: (close) => {
        if (window.model.phase !== InstallerModel.Working) return
        close.accepted = false
        if (!window.closeAfterBuild) content.askToStopBuild()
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
