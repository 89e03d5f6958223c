import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One number tile of the Training part: the tinted symbol, the title and the pace pill; the number
// counting up from 0 once the part has arrived, with its unit; and the small chart or line under
// it (the week's meter, its dots, the strain bar or the kind mix). Hovered, it lifts a little and
// its border takes the tint.
Arrive {
    id: root

    property var tile: ({})
    property var section: null // TrainingSection: the week's figures and the number's text
    readonly property color tint: tile.tint || Theme.ember
    readonly property bool hover: hoverHandler.hovered
    readonly property var hoverSpring: Motion.spring(0.32, 0.78)
    readonly property var popSpring: Motion.spring(0.45, 0.6)

    implicitHeight: card.implicitHeight
    implicitWidth: 160

    Item {
        id: lift
        width: root.width
        height: card.implicitHeight
        scale: root.hover ? 1.012 : 1
        Behavior on scale { NumberAnimation { duration: root.hoverSpring.duration; easing.type: root.hoverSpring.easingType } }
        layer.enabled: root.hover && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadowEffect {
            color: Theme.alpha(Theme.glassShadow, 0.14)
            radius: 18
            samples: 37
            verticalOffset: 8
            transparentBorder: true
        }
        HoverHandler { id: hoverHandler }

        HealthCard {
            id: card
            width: parent.width
            radius: 20
            padding: 16
            dark: true
            implicitHeight: content.implicitHeight + 2 * padding

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        implicitWidth: 22
                        implicitHeight: 22
                        radius: 11
                        color: Theme.alpha(root.tint, root.hover ? 0.26 : 0.16)
                        Symbol {
                            anchors.centerIn: parent
                            name: root.tile.symbol || ""
                            size: 11
                            color: root.tint
                        }
                    }
                    Text {
                        objectName: "title"
                        textFormat: Text.PlainText
                        text: root.tile.title || ""
                        font.pixelSize: 12
                        color: HealthKit.secondaryText
                        elide: Text.ElideRight
                        CutTip {}
                        Layout.fillWidth: true
                        Layout.minimumWidth: 2
                    }
                    Rectangle {
                        objectName: "delta"
                        visible: (root.tile.delta || "").length > 0
                        implicitWidth: deltaText.implicitWidth + 16
                        implicitHeight: deltaText.implicitHeight + 8
                        radius: height / 2
                        color: Theme.alpha(root.tint, 0.14)
                        scale: root.shown || Design.still ? 1 : 0.6
                        opacity: root.shown || Design.still ? 1 : 0
                        Behavior on scale {
                            enabled: !Design.still
                            SequentialAnimation {
                                PauseAnimation { duration: root.index * 70 + 500 }
                                NumberAnimation { duration: root.popSpring.duration; easing.type: root.popSpring.easingType; easing.overshoot: root.popSpring.overshoot }
                            }
                        }
                        Behavior on opacity {
                            enabled: !Design.still
                            SequentialAnimation {
                                PauseAnimation { duration: root.index * 70 + 500 }
                                NumberAnimation { duration: root.popSpring.duration }
                            }
                        }
                        SizedText {
                            objectName: "deltaText"
                            id: deltaText
                            anchors.centerIn: parent
                            text: root.tile.delta || ""
                            size: 10.5
                            font.weight: Font.DemiBold
                            color: root.tint
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    CountUp {
                        id: number
                        objectName: "number"
                        value: root.tile.value || 0
                        shown: root.shown
                        delay: root.index * 0.07 + 0.15
                        format: v => root.section ? root.section.numberText(root.tile.format || "", v) : String(v)
                        font.pixelSize: 30
                        font.weight: Font.Medium
                        color: HealthKit.text
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 21
                        Layout.maximumWidth: content.width - unitText.implicitWidth - 4
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Text {
                        id: unitText
                        objectName: "unit"
                        visible: (root.tile.unit || "").length > 0
                        textFormat: Text.PlainText
                        text: root.tile.unit || ""
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Item { Layout.fillWidth: true }
                }

                Item {
                    objectName: "accessory"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 20
                    readonly property string kind: root.tile.accessory || ""
                    readonly property var figures: root.section ? root.section.training : ({})
                    TrainingMeter {
                        visible: parent.kind === "meter"
                        width: parent.width
                        fraction: (root.tile.meter || {}).fraction || 0
                        tint: root.tint
                        label: (root.tile.meter || {}).label || ""
                        shown: root.shown
                    }
                    SizedText {
                        objectName: "note"
                        visible: parent.kind === "note"
                        width: parent.width
                        text: root.tile.note || ""
                        elide: Text.ElideRight
                        size: 10.5
                        font.weight: Font.Medium
                        color: PageKit.white(0.45)
                    }
                    WeekDots {
                        visible: parent.kind === "dots"
                        height: parent.height
                        dots: parent.figures.dots || []
                        shown: root.shown
                    }
                    StrainScale {
                        visible: parent.kind === "strain"
                        width: parent.width
                        height: parent.height
                        scaleValue: (parent.figures.strain || {}).value || 0
                        label: (parent.figures.strain || {}).label || ""
                        shown: root.shown
                    }
                    KindMix {
                        visible: parent.kind === "mix"
                        width: parent.width
                        mix: parent.figures.mix || ({})
                        shown: root.shown
                    }
                }
            }
        }

        Rectangle {
            objectName: "hoverBorder"
            anchors.fill: card
            radius: 20
            color: "transparent"
            border.width: 1.2
            border.color: Theme.alpha(root.tint, root.hover ? 0.45 : 0)
        }
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: (tile.title || "") + ": " + (tile.text || "") + (tile.unit ? " " + tile.unit : "")
                     + (tile.delta ? ", " + tile.delta : "")
}
