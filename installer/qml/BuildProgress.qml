// The running build: the step rows, the step's progress (a moving bar while a step cannot be measured), what the
// step is doing, and Cancel.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: build
    required property InstallerModel installer
    property bool compact: false

    readonly property Item defaultButton: cancelButton

    spacing: compact ? 4 : 10

    Repeater {
        objectName: "stepRows"
        model: build.installer.steps
        delegate: StepRow {}
    }

    ProgressBar {
        objectName: "buildProgress"
        Accessible.name: "Build progress"
        Layout.fillWidth: true
        Layout.topMargin: build.compact ? 4 : 6
        from: 0
        to: 1
        value: build.installer.progress
        indeterminate: !build.installer.progressMeasured
        palette.highlight: Theme.purple
        palette.base: Theme.white(0.12)
        palette.dark: Theme.white(0.12)
    }

    Label {
        objectName: "progressText"
        Layout.fillWidth: true
        visible: text !== ""
        text: build.installer.progressText
        color: Theme.secondaryText
        font.pixelSize: Theme.footnote
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Label {
            objectName: "buildDetail"
            Layout.fillWidth: true
            text: build.installer.detail
            color: Theme.tertiaryText
            font.pixelSize: Theme.footnote
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        StandardButton {
            id: cancelButton
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: build.installer.cancel()
        }
    }
}
