// The finished build: the seal, the sentence and the button that opens Orvane.
import QtQuick
import Orvane.Installer
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: result
    required property InstallerModel installer

    spacing: 12

    SystemSymbol {
        Layout.alignment: Qt.AlignHCenter
        name: "checkmark.seal.fill"
        size: 40
        color: Theme.green
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: result.installer.wording.appReady
        color: Theme.white(0.9)
        font.pixelSize: Theme.body
    }
    ProminentButton {
        objectName: "openButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Open Orvane"
        onClicked: result.installer.openApp()
    }
}
