// A prominent button tinted purple, in the large control size.
import QtQuick
import Orvane.Installer
import QtQuick.Controls

Button {
    highlighted: true
    font.pixelSize: Theme.body
    padding: 9
    leftPadding: 18
    rightPadding: 18
    palette.highlight: Theme.purple
    palette.highlightedText: "white"
}
