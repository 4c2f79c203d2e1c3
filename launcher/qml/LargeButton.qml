// A push button in the large control size whose label takes at least 150 points.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Button {
    topPadding: 9
    bottomPadding: 9
    leftPadding: 16
    rightPadding: 16
    font.pointSize: 11
    icon.width: 16
    icon.height: 16
    // Fusion draws a tinted button alike whether enabled or not; dimming shows which one can be pressed.
    opacity: enabled ? 1.0 : 0.45
    Layout.preferredWidth: Math.max(implicitWidth, 150 + leftPadding + rightPadding)
}
