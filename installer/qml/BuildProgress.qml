// The running build: the step rows, the step's progress and detail, and Cancel.
import QtQuick
import Orvane.Installer
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: build
    required property InstallerModel installer

    readonly property Item defaultButton: cancelButton

    spacing: 10

    Repeater {
        objectName: "stepRows"
        model: build.installer.steps
        delegate: StepRow {}
    }

    ProgressBar {
        objectName: "buildProgress"
        Accessible.name: "Build progress"
        Layout.fillWidth: true
        Layout.topMargin: 6
        from: 0
        to: 1
        value: build.installer.progress
        palette.highlight: Theme.purple
        palette.base: Theme.white(0.12)
    }

    Label {
        objectName: "buildDetail"
        Layout.fillWidth: true
        text: build.installer.detail
        color: Theme.white(0.6)
        font.pixelSize: Theme.footnote
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        StandardButton {
            id: cancelButton
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: build.installer.cancel()
        }
    }
}
