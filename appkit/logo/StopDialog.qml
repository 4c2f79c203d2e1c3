// The questions the windows ask before something that cannot be undone (closing while a child program still works,
// removing the game data): a bold title, one wrapped sentence, and the window's own buttons as the footer (accepted
// means go ahead). The keyboard focus starts on `keepButton`, so Return keeps things as they are.
import QtQuick
import QtQuick.Controls

Dialog {
    id: dialog

    property alias message: messageLabel.text
    property Item keepButton
    property int widest: 400

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? Math.max(0, (parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - 32, widest) : widest
    modal: true
    focus: true
    // A title of one unwrapped line: the style's own, elided, header re-lays out its height whenever the dialog's
    // width follows the window's, from inside the dialog's height binding, a binding loop.
    header: Label {
        text: dialog.title
        font.bold: true
        padding: 6
    }
    palette.window: Theme.dialogBackground
    palette.windowText: "white"
    palette.text: "white"
    onOpened: if (keepButton) keepButton.forceActiveFocus(Qt.TabFocusReason)
    contentHeight: messageLabel.implicitHeight

    Label {
        id: messageLabel
        width: dialog.availableWidth
        wrapMode: Text.Wrap
    }
}
