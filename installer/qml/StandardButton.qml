// A standard button in the window's text size.
import QtQuick
import Orvane.Installer
import QtQuick.Controls

Button {
    font.pixelSize: Theme.body
    padding: 7
    leftPadding: 16
    rightPadding: 16
}
