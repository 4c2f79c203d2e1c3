// One build step: its symbol and name, coloured by whether it is done, running or still waiting.
import QtQuick
import Orvane.Installer
import Orvane.Logo
import QtQuick.Controls
import QtQuick.Layouts

RowLayout {
    id: row
    required property string name
    required property int status

    readonly property bool done: status === BuildStepList.Done
    readonly property bool current: status === BuildStepList.Current

    spacing: 8

    SystemSymbol {
        objectName: "stepSymbol"
        size: 15
        name: row.done ? "checkmark.circle.fill" : row.current ? "circle.dotted" : "circle"
        color: row.done ? Theme.green : row.current ? Theme.text : Theme.white(0.45)
    }
    Label {
        objectName: "stepName"
        text: row.name
        color: row.done || row.current ? Theme.text : Theme.tertiaryText
        font.pixelSize: Theme.body
    }
}
