// A prominent button filled with the accent colour, in the large control size.
import QtQuick
import Orvane.Installer

StandardButton {
    padding: 9
    leftPadding: 18
    rightPadding: 18
    prominent: true
}
