import QtQuick
import Mivel.Ui

// The label of a Qt Quick control (a Button, a MenuItem, a list row) drawn as plain text: set
// it as the control's contentItem where the control's text comes from outside, since the style
// draws a control's text as markup. It takes the control's text, font and colours.
//     MenuItem { text: modelData.title; contentItem: ControlText {} }
Text {
    id: root

    // the control it labels: the item it is the contentItem of
    readonly property Item control: parent

    text: control ? control.text : ""
    textFormat: Text.PlainText
    font: control ? control.font : Qt.font({})
    color: !control ? Theme.primary
           : control.highlighted ? control.palette.highlightedText
           : control.hasOwnProperty("menu") ? control.palette.windowText
           : control.palette.buttonText
    opacity: control && !control.enabled ? 0.5 : 1
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    // the extra room a checkable MenuItem keeps for its check mark
    leftPadding: control && control.checkable && control.indicator && control.hasOwnProperty("menu")
                 ? control.indicator.width + control.spacing : 0
}
