// Colours and text sizes of the installer window, in one place.
pragma Singleton
import QtQuick
import Orvane.Installer

QtObject {
    readonly property color gradientTop: Qt.rgba(0.05, 0.05, 0.09, 1)
    readonly property color gradientBottom: Qt.rgba(0.12, 0.08, 0.16, 1)
    // The accent both apps share (the buttons' fill, see ActionButton).
    readonly property color purple: "#7b3fc4"
    readonly property color green: "#34c759"
    readonly property color red: "#ff3b30"

    // Text styles, in points.
    readonly property int title3: 15
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int footnote: 10

    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }
}
