// A push button in the large control size whose label takes at least 150 points.
import QtQuick
import QtQuick.Layouts
import Orvane.Logo

ActionButton {
    topPadding: 9
    bottomPadding: 9
    leftPadding: 16
    rightPadding: 16
    font.pointSize: 11
    icon.width: 16
    icon.height: 16
    Layout.preferredWidth: Math.max(implicitWidth, 150 + leftPadding + rightPadding)
}
