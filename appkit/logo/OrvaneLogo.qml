// The Orvane wordmark at the item's height, or the name set in type when the picture is missing.
import QtQuick
import Orvane.Logo

Item {
    id: logo

    // Where the wordmark picture comes from; the app bundle's resources unless a caller says otherwise.
    property url source: Wordmark.url
    readonly property bool showsPicture: picture.status === Image.Ready

    Accessible.role: Accessible.Graphic
    Accessible.name: "Orvane"

    implicitHeight: 56
    implicitWidth: showsPicture ? height * picture.implicitWidth / Math.max(1, picture.implicitHeight)
                                : fallback.implicitWidth

    Image {
        id: picture
        objectName: "wordmarkPicture"
        anchors.fill: parent
        source: logo.source
        visible: logo.showsPicture
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Text {
        id: fallback
        objectName: "wordmarkText"
        anchors.centerIn: parent
        visible: !logo.showsPicture
        text: "ORVANE"
        color: "white"
        font.family: "serif"
        font.pixelSize: Math.max(1, logo.height * 0.85)
        font.weight: Font.ExtraBold
        font.letterSpacing: 6
    }
}
