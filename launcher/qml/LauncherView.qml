// The launcher's one view: the logo and title, the status line, the import progress or the two buttons. At the
// window's minimum size (420 by 300) it draws compact, with a smaller logo and less space, so the buttons and the
// note at its foot stay in view in every state; content taller than that still scrolls. The keyboard
// focus always rests on a sensible button: Cancel while importing, else Play when it can be pressed, else Import,
// else Show Log.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Orvane.Logo
import Orvane.Launcher

Item {
    id: view

    required property LauncherModel model
    // The run log's path is shown when no viewer could open it.
    property bool showsLogPath: false

    signal stopImportConfirmed()

    // The platform's text styles, in points.
    readonly property int title3Size: 15
    readonly property int calloutSize: 12
    readonly property int footnoteSize: 10
    readonly property color accent: playButton.accent

    implicitWidth: 560
    implicitHeight: Math.max(380, column.implicitHeight)
    readonly property int minimumWidth: 420
    readonly property int minimumHeight: 300
    readonly property bool compact: height < 380

    // The first button that is shown and can be pressed. It follows the buttons' own state rather than the model's
    // signals: a handler of one model signal runs before the buttons have followed the model's other changes, and
    // focus handed to a button that is still disabled, or taken from one that becomes disabled, is lost for good.
    readonly property Item defaultButton:
        [cancelButton, playButton, importButton, showLogButton].find((button) => button.visible && button.enabled) ?? null

    // The focus stays in the stop dialog or the chooser while one is open; each hands it back when it closes.
    function focusDefaultButton() {
        if (defaultButton && !stopImportDialog.visible && !picker.visible)
            defaultButton.forceActiveFocus(Qt.TabFocusReason)
    }

    function askToStopImport() { stopImportDialog.open() }

    Component.onCompleted: focusDefaultButton()
    // Once the model's change has been followed through, as a change can come as several signals in a row.
    onDefaultButtonChanged: Qt.callLater(focusDefaultButton)
    Connections {
        target: view.model
        // An import that ended by itself leaves nothing to stop.
        function onImportingChanged() { if (!view.model.importing) stopImportDialog.close() }
        function onLogOfferedChanged() { view.showsLogPath = false }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.gradientTop }
            GradientStop { position: 1.0; color: Theme.gradientBottom }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

    ColumnLayout {
        id: column
        width: parent.width - 48
        height: Math.max(view.height, implicitHeight)
        x: 24
        spacing: view.compact ? 8 : 14

        Item { Layout.fillHeight: true; Layout.minimumHeight: view.compact ? 4 : 8 }

        OrvaneLogo {
            objectName: "logo"
            height: view.compact ? 34 : 56
            Layout.preferredHeight: height
            Layout.preferredWidth: implicitWidth
            Layout.alignment: Qt.AlignHCenter
        }

        Label {
            text: "Sarvakai: Duskvane"
            color: Theme.secondaryText
            font.pointSize: view.title3Size
            Layout.alignment: Qt.AlignHCenter
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: view.compact ? 0 : 4 }

        Label {
            objectName: "status"
            text: view.model.statusText
            color: view.model.statusTone === LauncherModel.Bad ? Theme.badText
                 : view.model.statusTone === LauncherModel.Good ? Theme.goodText
                 : Theme.tertiaryText
            font.pointSize: view.calloutSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ActionButton {
            id: showLogButton
            objectName: "showLogButton"
            visible: view.model.logOffered
            text: "Show Log"
            Layout.alignment: Qt.AlignHCenter
            onClicked: view.showsLogPath = !view.model.showLog()
        }

        TextEdit {
            objectName: "logPath"
            visible: view.model.logOffered && view.showsLogPath
            text: "Run log: " + view.model.runLog
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            color: Theme.secondaryText
            font.pointSize: view.footnoteSize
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
                Accessible.name: "Import progress"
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
                color: Theme.secondaryText
                font.pointSize: view.footnoteSize
                maximumLineCount: 1
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }

            ActionButton {
                id: cancelButton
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
                id: importButton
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
                prominent: true
                onClicked: view.model.play()
            }
        }

        Label {
            objectName: "runtimeNote"
            visible: text !== ""
            text: view.model.runtimeNote
            color: Theme.noteText
            font.pointSize: view.footnoteSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Label {
            objectName: "footer"
            text: "Your own Duskvane (USA) disc image: " + view.model.imageFormats
            color: Theme.tertiaryText
            font.pointSize: view.footnoteSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Item { Layout.preferredHeight: view.compact ? 6 : 18 }
    }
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

    // Return presses Play, the window's default button, unless another button has the keyboard focus.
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
        onRejected: view.focusDefaultButton()
    }

    StopDialog {
        id: stopImportDialog
        objectName: "stopImportDialog"
        title: "Stop the import?"
        message: "Orvane is still copying your disc. If you quit now, the import stops and what it has copied is removed."
        keepButton: keepImportingButton
        onClosed: view.focusDefaultButton()

        footer: DialogButtonBox {
            ActionButton {
                id: keepImportingButton
                objectName: "keepImportingButton"
                text: "Keep Importing"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            ActionButton {
                objectName: "stopImportButton"
                text: "Stop Import and Quit"
                prominent: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: view.stopImportConfirmed()
    }
}
