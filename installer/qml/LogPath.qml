// Where this build's install log is, selectable for copying.
import QtQuick
import Orvane.Installer
import Orvane.Logo

TextEdit {
    required property InstallerModel installer

    objectName: "logPath"
    text: "install.log: " + installer.logPath
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.WrapAnywhere
    horizontalAlignment: TextEdit.AlignHCenter
    color: Theme.tertiaryText
    font.pixelSize: Theme.footnote
}
