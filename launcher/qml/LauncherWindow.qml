// The launcher's single window "Orvane", fixed at the size of its view.
import QtQuick
import QtQuick.Window
import Orvane.Launcher

Window {
    id: window

    required property LauncherModel model

    title: "Orvane"
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "black"
    visible: true

    LauncherView {
        id: view
        anchors.fill: parent
        model: window.model
    }
}
