import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Home

// A TV's volume and input: a volume slider when the TV reports its volume, else the − and +
// keys; the input menu when the TV names its inputs, or "Change on TV" when it names none.
Column {
    id: root

    property var device: ({})
    signal volume(real fraction)
    signal step(int steps)
    signal input(string name)

    readonly property bool hasVolume: device.volume !== undefined && device.volume !== null

    spacing: 8

    LevelSlider {
        objectName: "volumeSlider"
        visible: root.hasVolume
        width: root.width
        level: root.hasVolume ? root.device.volume / 100 : 0
        name: "Volume"
        least: 0
        onCommit: fraction => root.volume(fraction)
    }
    Row {
        visible: !root.hasVolume
        width: root.width
        spacing: 8
        Text {
            id: volumeLabel
            anchors.verticalCenter: parent.verticalCenter
            text: "Volume"
            font.pixelSize: 12
            color: HomeLook.grey
        }
        Item { width: Math.max(0, root.width - volumeLabel.width - 88 - 24); height: 1 }
        StepKey { objectName: "volumeDown"; symbol: "\u2212"; name: "Volume down"; onClicked: root.step(-1) }
        StepKey { objectName: "volumeUp"; symbol: "+"; name: "Volume up"; onClicked: root.step(1) }
    }
    Row {
        visible: root.device.hasInputs === true
        width: root.width
        spacing: 8
        Text {
            id: inputLabel
            anchors.verticalCenter: parent.verticalCenter
            text: "Input"
            font.pixelSize: 12
            color: HomeLook.grey
        }
        Item { width: Math.max(0, root.width - inputLabel.width - choice.width - 16); height: 1 }
        Item {
            id: choice
            width: (root.device.inputs || []).length > 0 ? menuHolder.width : changeOnTV.implicitWidth
            height: 28
            NotInPictures {
                id: menuHolder
                visible: (root.device.inputs || []).length > 0
                width: implicitWidth
                height: 28
                content: Component {
                    GraphiteButton {
                        objectName: "inputMenu"
                        controlSize: Graphite.Small
                        text: root.device.input || "Choose"
                        onClicked: inputs.popup()
                        Menu {
                            id: inputs
                            Repeater {
                                model: root.device.inputs || []
                                PlainMenuItem {
                                    required property string modelData
                                    text: modelData
                                    onTriggered: root.input(modelData)
                                }
                            }
                        }
                    }
                }
            }
            GraphiteButton {
                id: changeOnTV
                objectName: "changeOnTV"
                visible: (root.device.inputs || []).length === 0
                controlSize: Graphite.Small
                text: "Change on TV"
                onClicked: root.input("")
            }
        }
    }
}
