// The launcher's one view: the logo and title, the status line, the import progress or the two buttons.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Orvane.Logo
import Orvane.Launcher

Item {
    id: view

    required property LauncherModel model

    // The platform's text styles, in points.
    readonly property int title3Size: 15
    readonly property int calloutSize: 12
    readonly property int footnoteSize: 10
    readonly property color accent: "#8e44ec"

    implicitWidth: 560
    implicitHeight: 380

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.05, 0.05, 0.09, 1) }
            GradientStop { position: 1.0; color: Qt.rgba(0.12, 0.08, 0.16, 1) }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 18

        Item { Layout.fillHeight: true }

        OrvaneLogo {
            objectName: "logo"
            height: 56
            Layout.preferredHeight: 56
            Layout.preferredWidth: implicitWidth
            Layout.alignment: Qt.AlignHCenter
        }

        Label {
            text: "Sarvakai: Duskvane"
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pointSize: view.title3Size
            Layout.alignment: Qt.AlignHCenter
        }

        Item { Layout.fillHeight: true }

        Label {
            objectName: "status"
            text: view.model.statusText
            color: view.model.statusTone === LauncherModel.Bad ? Qt.rgba(1, 0.23, 0.19, 0.9)
                 : view.model.statusTone === LauncherModel.Good ? Qt.rgba(0.2, 0.78, 0.35, 0.9)
                 : Qt.rgba(1, 1, 1, 0.6)
            font.pointSize: view.calloutSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "importBlock"
            visible: view.model.importing
            spacing: 8
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 380

            ProgressBar {
                objectName: "progressBar"
                from: 0
                to: 1
                value: view.model.progress
                palette.highlight: view.accent
                palette.base: Qt.rgba(1, 1, 1, 0.12)
                palette.window: Qt.rgba(1, 1, 1, 0.12)
                Layout.fillWidth: true
                Layout.preferredWidth: 380
            }

            Label {
                objectName: "progressLine"
                text: view.model.progressText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pointSize: view.footnoteSize
                maximumLineCount: 1
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }

            Button {
                objectName: "cancelButton"
                text: "Cancel"
                Layout.alignment: Qt.AlignHCenter
                onClicked: view.model.cancelImport()
            }
        }

        RowLayout {
            objectName: "buttonRow"
            visible: !view.model.importing
            spacing: 14
            Layout.alignment: Qt.AlignHCenter

            LargeButton {
                objectName: "importButton"
                text: view.model.importLabel
                icon.source: "qrc:/qt/qml/Orvane/Launcher/icons/opticaldisc.png"
                enabled: view.model.canImport
                onClicked: {
                    picker.currentFolder = view.model.chooserFolder()
                    picker.open()
                }
            }

            LargeButton {
                id: playButton
                objectName: "playButton"
                text: view.model.playLabel
                icon.source: "qrc:/qt/qml/Orvane/Launcher/icons/play.fill.png"
                enabled: view.model.canPlay
                highlighted: true
                palette.button: view.accent
                palette.buttonText: "white"
                palette.highlight: view.accent
                palette.highlightedText: "white"
                onClicked: view.model.play()
            }
        }

        Label {
            text: "Your own Duskvane (USA) disc image: " + view.model.imageFormats
            color: Qt.rgba(1, 1, 1, 0.45)
            font.pointSize: view.footnoteSize
            Layout.alignment: Qt.AlignHCenter
        }

        Item { Layout.preferredHeight: 18 }
    }

    // An image dropped on the window is imported as a chosen one, whenever the import button could be used.
    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        enabled: view.model.canImport && !view.model.importing
        onEntered: (drag) => { drag.accepted = drag.hasUrls }
        onDropped: (drop) => {
            drop.accepted = drop.hasUrls && drop.urls.length > 0
            if (drop.accepted)
                view.model.importImage(drop.urls[0])
        }
    }

    // Return presses Play, the window's default button.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: playButton.visible && playButton.enabled
        onActivated: playButton.clicked()
    }

    FileDialog {
        id: picker
        objectName: "picker"
        title: "Choose your disc image"
        parentWindow: view.Window.window
        fileMode: FileDialog.OpenFile
        nameFilters: view.model.imageNameFilters
        onAccepted: {
            view.model.rememberChosenFile(selectedFile)
            view.model.importImage(selectedFile)
        }
    }
}
