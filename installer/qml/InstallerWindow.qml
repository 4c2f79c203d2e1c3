// The installer's one window, titled "Orvane Installer", sized to its content.
import QtQuick
import Orvane.Installer
import QtQuick.Window

Window {
    id: window
    required property InstallerModel model

    title: "Orvane Installer"
    visible: true
    width: content.implicitWidth
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.gradientTop

    InstallerView {
        id: content
        anchors.fill: parent
        model: window.model
    }
}
