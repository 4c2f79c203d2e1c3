// One entry of Qt's own file chooser (the one shown where the desktop has no portal): the folder or file symbol,
// the name, and under it the size and the date changed. It takes the place of Qt's entry, which holds the size in
// a 32-bit number and so shows a DVD image as a negative size; this one keeps the whole byte count.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Dialogs.quickimpl as DialogsQuickImpl
import Orvane.Logo

DialogsQuickImpl.FileDialogDelegate {
    id: entry

    // What the chooser's folder list hands each entry.
    required property int index
    required property string fileName
    required property url fileUrl
    required property double fileSize
    required property date fileModified
    required property bool fileIsDir
    // The chooser sets it; the details row takes the same width as its file-type list.
    property int fileDetailRowWidth

    file: fileUrl
    padding: 12
    spacing: 8
    topPadding: 0
    bottomPadding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // The chooser's own text colour on every entry: the highlight is a light tint, on which its white text would
    // hardly read.
    readonly property color textColour: palette.text
    icon.width: 16
    icon.height: 16
    icon.color: textColour
    icon.source: "qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/images/"
                 + (fileIsDir ? "folder" : "file") + "-icon-round.png"

    contentItem: Item {
        implicitWidth: rows.implicitWidth
        implicitHeight: rows.implicitHeight

        Column {
            id: rows
            y: (parent.height - height) / 2
            width: parent.width

            Row {
                spacing: entry.spacing
                IconImage {
                    source: entry.icon.source
                    sourceSize: Qt.size(entry.icon.width, entry.icon.height)
                    width: entry.icon.width
                    height: entry.icon.height
                    color: entry.icon.color
                    y: (parent.height - height) / 2
                }
                Label {
                    objectName: "entryName"
                    text: entry.fileName
                    color: entry.textColour
                }
            }
            Item {
                x: entry.icon.width + entry.spacing
                width: Math.max(0, (entry.fileDetailRowWidth > 0 ? entry.fileDetailRowWidth : rows.width) - x)
                implicitHeight: sizeLabel.implicitHeight

                Label {
                    id: sizeLabel
                    objectName: "entrySize"
                    visible: !entry.fileIsDir
                    text: Formats.dataSize(entry.fileSize)
                    font.pixelSize: entry.font.pixelSize * 0.75
                    color: entry.textColour
                }
                Label {
                    text: Qt.formatDateTime(entry.fileModified)
                    font.pixelSize: entry.font.pixelSize * 0.75
                    color: entry.textColour
                    x: parent.width - width
                }
            }
        }
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        visible: entry.down || entry.highlighted || entry.visualFocus
        color: Qt.tint(entry.palette.light, Qt.rgba(entry.palette.highlight.r, entry.palette.highlight.g,
                                                     entry.palette.highlight.b, entry.highlighted ? 0.15 : 0))
    }
}
