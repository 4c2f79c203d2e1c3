// The buttons of both windows: Return and Enter press the focused button, a clearly visible ring shows which one
// has the keyboard focus, and the prominent kind is filled with the accent colour behind white text that keeps a
// contrast ratio of at least 4.5:1 in every state.
import QtQuick
import QtQuick.Controls

Button {
    id: button

    // The one accent both windows use: a purple dark enough for white text (contrast 6.3:1, 5.6:1 when hovered).
    readonly property color accent: Theme.purple
    property bool prominent: false

    palette.buttonText: "white"
    icon.color: palette.buttonText
    // The ring shows wherever Return goes, unless a click put the focus there. Qt's own visual focus is lost when the
    // window is activated again or the button is enabled again with the focus kept (such as Play after the game).
    readonly property bool showsFocus: activeFocus && focusReason !== Qt.MouseFocusReason
    // Fusion draws a button alike whether enabled or not; dimming shows which one can be pressed.
    opacity: enabled ? 1.0 : 0.45

    // The focused button takes Return and Enter before any window-wide shortcut (the launcher's default button).
    Keys.onShortcutOverride: (event) => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    }
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 80
        implicitHeight: 30
        radius: 6
        readonly property color base: button.prominent ? button.accent : Qt.rgba(1, 1, 1, 0.16)
        color: button.down ? Qt.darker(base, 1.2) : button.hovered ? Qt.lighter(base, 1.08) : base
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -4
            radius: parent.radius + 4
            color: "transparent"
            border.width: 2
            border.color: "#f5ecff"
            visible: button.showsFocus
        }
    }
}
