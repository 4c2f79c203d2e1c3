// The finished build: the seal, the sentence (which says so when the app has no game runtime), the button that
// opens Orvane and where the install log is.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: result
    required property InstallerModel installer

    readonly property Item defaultButton: openButton

    spacing: 12

    SystemSymbol {
        Layout.alignment: Qt.AlignHCenter
        name: "checkmark.seal.fill"
        size: 40
        color: Theme.green
    }
    Label {
        objectName: "resultText"
        Layout.fillWidth: true
        text: result.installer.resultText
        color: Theme.text
        font.pixelSize: Theme.body
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    ProminentButton {
        id: openButton
        objectName: "openButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Open Orvane"
        onClicked: result.installer.openApp()
    }
    LogPath {
        Layout.fillWidth: true
        installer: result.installer
    }
}
