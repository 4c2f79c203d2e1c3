// Why the build failed, selectable for copying and cut to eight lines, and the way to the install log.
import QtQuick
import Orvane.Installer
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: failure
    required property InstallerModel installer

    spacing: 12

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.min(text.contentHeight, 8 * metrics.lineSpacing)
        clip: true

        FontMetrics { id: metrics; font: text.font }

        TextEdit {
            id: text
            objectName: "failureText"
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            text: failure.installer.message
            // The user's own cancel is no error.
            color: failure.installer.cancelled ? Theme.white(0.7) : Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.9)
            selectionColor: Theme.purple
            font.family: "monospace"
            font.pixelSize: Theme.callout
        }
    }

    StandardButton {
        objectName: "showLogButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Show install.log"
        onClicked: failure.installer.revealLog()
    }
    LogPath {
        Layout.fillWidth: true
        installer: failure.installer
    }
}
