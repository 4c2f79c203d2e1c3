// A prominent button tinted purple, in the large control size.
import QtQuick
import Orvane.Installer

StandardButton {
    padding: 9
    leftPadding: 18
    rightPadding: 18
    palette.button: Theme.purple
    palette.buttonText: "white"
}
