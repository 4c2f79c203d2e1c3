// Where the disc image goes: a dashed outline around the disc symbol, the hint and the file chooser's button.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: zone
    property bool targeted: false
    property bool compact: false
    property string formats
    signal chooseClicked()
    readonly property Item defaultButton: chooseButton

    Accessible.role: Accessible.Pane
    Accessible.name: "Drop area for your disc image"
    Accessible.description: "Drop a disc image here, or choose one with the button."

    implicitWidth: 440
    implicitHeight: Math.max(compact ? 0 : 150, stack.implicitHeight + (compact ? 12 : 32))

    DashedOutline {
        objectName: "dropOutline"
        anchors.fill: parent
        radius: 14
        lineWidth: 2
        dashLength: 7
        color: zone.targeted ? Theme.purple : Theme.white(0.35)
    }

    ColumnLayout {
        id: stack
        anchors.centerIn: parent
        width: Math.min(implicitWidth, zone.width - 16)
        spacing: zone.compact ? 6 : 10

        SystemSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "opticaldisc"
            size: zone.compact ? 22 : 34
            color: Theme.white(0.8)
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Drop your disc image here (" + zone.formats + ")"
            color: Theme.text
            font.pixelSize: Theme.body
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.maximumWidth: zone.width - 16
        }
        ProminentButton {
            id: chooseButton
            objectName: "chooseButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Choose Disc Image…"
            onClicked: zone.chooseClicked()
        }
    }
}
