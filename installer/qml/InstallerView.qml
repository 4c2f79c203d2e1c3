// The installer's window content: the logo, the phase's part and the note on the shared gradient. Files dropped
// anywhere on it, or picked in the file chooser, go to the model. In a short window (down to its minimum, 440 by
// 320) it draws compact, so every phase's buttons stay in view; content taller than that still scrolls. The
// keyboard focus rests on the button that moves the phase on.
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
    readonly property int minimumWidth: 440
    readonly property int minimumHeight: 320
    // Tall enough at its first size for eight lines of a failure; shorter than that it draws compact.
    readonly property bool compact: height < 580

    signal stopBuildConfirmed()

    padding: 0
    implicitWidth: 600
    implicitHeight: Math.max(580, column.implicitHeight + 42)

    // The button that moves the phase on; none while the tools are checked.
    readonly property Item defaultButton: ({
        [InstallerModel.NeedsTools]: toolsRequest,
        [InstallerModel.Ready]: dropZone,
        [InstallerModel.Failed]: dropZone,
        [InstallerModel.Working]: buildProgress,
        [InstallerModel.Finished]: buildResult,
    })[view.phase]?.defaultButton ?? null

    // The focus stays in the stop dialog or the chooser while one is open; each hands it back when it closes.
    function focusDefaultButton() {
        if (defaultButton && !stopBuildDialog.visible && !removeDialog.visible && !chooser.visible)
            defaultButton.forceActiveFocus(Qt.TabFocusReason)
    }

    function askToStopBuild() { stopBuildDialog.open() }

    readonly property bool idle: phase === InstallerModel.Ready || phase === InstallerModel.Failed
                                 || phase === InstallerModel.Finished

    // Once the parts have followed the phase, so the focus goes to a button that is shown. A build that ended by
    // itself leaves nothing to stop.
    onPhaseChanged: {
        if (phase !== InstallerModel.Working) stopBuildDialog.close()
        Qt.callLater(focusDefaultButton)
    }
    Component.onCompleted: focusDefaultButton()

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

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 42)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

    ColumnLayout {
        id: column
        // 28 points on each side, 24 above and 18 below (12 and 10 when compact).
        x: 28
        y: view.compact ? 12 : 24
        width: scroller.width - 56
        height: scroller.contentHeight - (view.compact ? 22 : 42)
        spacing: view.compact ? 8 : 16

        OrvaneLogo {
            objectName: "logo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: height
            Layout.preferredWidth: implicitWidth
            height: view.compact ? 30 : 46
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: !view.compact
            text: "Installer"
            color: Theme.secondaryText
            font.pixelSize: Theme.title3
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: view.compact ? 0 : 8 }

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
            id: toolsRequest
            objectName: "toolsRequest"
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.NeedsTools
            installer: view.model
        }
        DropZone {
            id: dropZone
            objectName: "dropZone"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 440
            Layout.fillWidth: true
            Layout.minimumHeight: implicitHeight
            visible: view.phase === InstallerModel.Ready || view.phase === InstallerModel.Failed
            compact: view.compact
            targeted: view.targeted
            formats: view.model.imageFormats
            onChooseClicked: {
                chooser.currentFolder = view.model.chooserFolder()
                chooser.open()
            }
        }
        // Before a build: whether a game runtime is there, and so what the user will have at the end.
        Label {
            objectName: "runtimeText"
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.Ready && text !== ""
            text: view.model.runtimeText
            color: Theme.secondaryText
            font.pixelSize: Theme.callout
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "notice"
            Layout.fillWidth: true
            visible: view.idle && text !== ""
            text: view.model.notice
            color: view.model.noticeFailed ? Theme.badText : Theme.goodText
            font.pixelSize: Theme.callout
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FailureDetails {
            objectName: "failureDetails"
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.Failed
            compact: view.compact
            installer: view.model
        }
        BuildProgress {
            id: buildProgress
            objectName: "buildProgressPart"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            visible: view.phase === InstallerModel.Working
            compact: view.compact
            installer: view.model
        }
        BuildResult {
            id: buildResult
            objectName: "buildResult"
            Layout.alignment: Qt.AlignHCenter
            visible: view.phase === InstallerModel.Finished
            installer: view.model
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: view.compact ? 0 : 8 }

        Label {
            objectName: "footer"
            Layout.fillWidth: true
            text: view.model.wording.about
            color: Theme.tertiaryText
            font.pixelSize: Theme.footnote
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
    }

    // What builds made can be removed whenever no build runs; the question comes first.
    StandardButton {
        objectName: "removeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        visible: view.idle && (view.model.hasGameData || view.model.removing)
        enabled: !view.model.removing
        flat: true
        text: view.model.removing ? "Removing…" : "Remove Game Data…"
        font.pixelSize: Theme.footnote
        padding: 4
        leftPadding: 8
        rightPadding: 8
        onClicked: removeDialog.open()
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
        onRejected: view.focusDefaultButton()
    }

    StopDialog {
        id: removeDialog
        objectName: "removeDialog"
        title: "Remove the game data?"
        message: "This removes the imported disc, the built game and its menu entry. Your saved games are kept. "
                 + "To play again, build the game from your disc image again."
        keepButton: keepDataButton
        widest: 420
        onClosed: view.focusDefaultButton()

        footer: DialogButtonBox {
            StandardButton {
                id: keepDataButton
                objectName: "keepDataButton"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            ProminentButton {
                objectName: "confirmRemoveButton"
                text: "Remove"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: view.model.removeGameData()
    }

    StopDialog {
        id: stopBuildDialog
        objectName: "stopBuildDialog"
        title: "Stop the build?"
        message: "Orvane is still being built. If you quit now, the build stops and what it made so far is removed."
        keepButton: keepBuildingButton
        widest: 420
        onClosed: view.focusDefaultButton()

        footer: DialogButtonBox {
            StandardButton {
                id: keepBuildingButton
                objectName: "keepBuildingButton"
                text: "Keep Building"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            ProminentButton {
                objectName: "stopBuildButton"
                text: "Stop Build and Quit"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: view.stopBuildConfirmed()
    }
}
