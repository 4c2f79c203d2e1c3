// The shared logo: the wordmark picture at the asked height with its aspect kept, or the name in type.
import QtQuick
import QtTest
import Orvane.Logo

Item {
    width: 400
    height: 200

    OrvaneLogo { id: missing; height: 40; source: "" }
    OrvaneLogo { id: picture; height: 56; source: "qrc:/qt/qml/Orvane/Launcher/icons/play.fill.png" }

    TestCase {
        name: "OrvaneLogo"
        when: windowShown

        function test_nameInTypeWithoutThePicture() {
            verify(!missing.showsPicture)
            const name = findChild(missing, "wordmarkText")
            verify(name.visible)
            compare(name.text, "ORVANE")
            compare(name.color, Qt.color("white"))
            compare(name.font.pixelSize, 34)
            compare(name.font.letterSpacing, 6)
            verify(!findChild(missing, "wordmarkPicture").visible)
        }

        function test_pictureAtTheGivenHeight() {
            tryVerify(function() { return picture.showsPicture })
            verify(!findChild(picture, "wordmarkText").visible)
            compare(picture.height, 56)
            compare(picture.implicitWidth, 56)  // the square test picture keeps its aspect
        }
    }
}
