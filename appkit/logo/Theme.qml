// The colours and text sizes of both windows, in one place. Every text colour keeps a contrast ratio of at least
// 4.5:1 on the lighter end of the windows' gradient and on the dialogs' background (the palette's test checks it).
pragma Singleton
import QtQuick

QtObject {
    readonly property color gradientTop: Qt.rgba(0.05, 0.05, 0.09, 1)
    readonly property color gradientBottom: Qt.rgba(0.12, 0.08, 0.16, 1)
    readonly property color dialogBackground: "#241b31"
    // The accent both apps share: a purple dark enough for white text on it (the buttons' fill, see ActionButton),
    // also the progress bars' and the drop outline's colour.
    readonly property color purple: "#7b3fc4"
    // Symbols only (the step that is done, the finished seal).
    readonly property color green: "#34c759"

    // Text, from the most to the least prominent. The faintest still reads at 6.9:1.
    readonly property color text: white(0.9)
    readonly property color secondaryText: white(0.7)
    readonly property color tertiaryText: white(0.6)
    // What went well (green), what went wrong (red) and what the user should know first (amber).
    readonly property color goodText: Qt.rgba(0.2, 0.78, 0.35, 0.9)
    readonly property color badText: "#ff6b6b"
    readonly property color noteText: Qt.rgba(1, 0.8, 0.35, 0.9)

    // Every text colour above, by name, for the palette's test.
    readonly property var textColours: ({
        "text": text, "secondaryText": secondaryText, "tertiaryText": tertiaryText,
        "goodText": goodText, "badText": badText, "noteText": noteText,
    })

    // Text styles, in points.
    readonly property int title3: 15
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int footnote: 10

    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }
}
