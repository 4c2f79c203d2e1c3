// Why the build failed, selectable for copying and cut to eight lines (two when compact; the install log has it
// all), and the way to the install log.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: failure
    required property InstallerModel installer
    property bool compact: false

    spacing: compact ? 4 : 12

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.min(text.contentHeight, (failure.compact ? 2 : 8) * metrics.lineSpacing)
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
            color: failure.installer.cancelled ? Theme.secondaryText : Theme.badText
            selectionColor: Theme.purple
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
