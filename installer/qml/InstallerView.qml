// The installer's window content: the logo, the phase's part and the note on the shared gradient. Files dropped
// anywhere on it, or picked in the file chooser, go to the model.
import QtQuick
import Orvane.Installer
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Orvane.Logo

Pane {
    id: view
    required property InstallerModel model
    readonly property bool picking: chooser.visible
    property bool targeted: false
    readonly property int phase: model.phase

    padding: 0
    implicitWidth: 600
    implicitHeight: Math.max(460, column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin)

    palette.button: "#3b3744"
    palette.buttonText: "white"
    palette.window: Theme.gradientTop
    palette.windowText: "white"

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.gradientTop }
            GradientStop { position: 1; color: Theme.gradientBottom }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 24
        anchors.bottomMargin: 18
        spacing: 16

        OrvaneLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 46
            Layout.preferredWidth: implicitWidth
            height: 46
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Installer"
            color: Theme.white(0.7)
            font.pixelSize: Theme.title3
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }

        BusyIndicator {
            objectName: "spinner"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            visible: view.phase === InstallerModel.Checking
            running: visible
            palette.text: Theme.white(0.85)
        }
        ToolsRequest {
            objectName: "toolsRequest"
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.NeedsTools
            installer: view.model
        }
        DropZone {
            objectName: "dropZone"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 440
            Layout.fillWidth: true
            Layout.minimumHeight: 150
            visible: view.phase === InstallerModel.Ready || view.phase === InstallerModel.Failed
            targeted: view.targeted
            formats: view.model.imageFormats
            onChooseClicked: {
                chooser.currentFolder = view.model.chooserFolder()
                chooser.open()
            }
        }
        FailureDetails {
            objectName: "failureDetails"
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.Failed
            installer: view.model
        }
        BuildProgress {
            objectName: "buildProgressPart"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.Working
            installer: view.model
        }
        BuildResult {
            objectName: "buildResult"
            Layout.alignment: Qt.AlignHCenter
            visible: view.phase === InstallerModel.Finished
            installer: view.model
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }

        Label {
            Layout.fillWidth: true
            text: view.model.wording.about
            color: Theme.white(0.45)
            font.pixelSize: Theme.footnote
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: (drag) => { view.targeted = drag.hasUrls; drag.accepted = drag.hasUrls }
        onExited: view.targeted = false
        onDropped: (drop) => {
            view.targeted = false
            drop.accepted = drop.hasUrls && drop.urls.length > 0
            if (drop.accepted)
                view.model.install(drop.urls[0])
        }
    }

    FileDialog {
        id: chooser
        objectName: "chooser"
        title: "Choose Disc Image"
        fileMode: FileDialog.OpenFile
        nameFilters: view.model.imageNameFilters
        onAccepted: {
            view.model.rememberChosenFile(selectedFile)
            view.model.install(selectedFile)
        }
    }
}
