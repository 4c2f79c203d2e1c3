// The request for the developer tools, with their installation and a new check.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: request
    required property InstallerModel installer

    readonly property Item defaultButton: installToolsButton

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: request.installer.wording.toolsNeeded
        color: Theme.text
        font.pixelSize: Theme.body
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12

        ProminentButton {
            id: installToolsButton
            objectName: "installToolsButton"
            text: request.installer.wording.installTools
            onClicked: request.installer.installTools()
        }
        StandardButton {
            objectName: "checkAgainButton"
            text: "Check Again"
            onClicked: request.installer.checkTools()
        }
    }

    Label {
        objectName: "toolsMessage"
        Layout.fillWidth: true
        visible: request.installer.message !== ""
        text: request.installer.message
        color: Theme.tertiaryText
        font.pixelSize: Theme.callout
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
