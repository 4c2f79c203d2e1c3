// A standard button in the window's text size.
import QtQuick
import Orvane.Installer
import Orvane.Logo

ActionButton {
    font.pixelSize: Theme.body
    padding: 7
    leftPadding: 16
    rightPadding: 16
}
