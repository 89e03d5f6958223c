import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.LifeCards

// The drawn payment card: a violet-to-orange face with a highlight, the mark and name, the chip,
// the masked number and the card's kind.
Item {
    id: root

    property string title
    property string digits // empty: four middle dots
    property string kind: "debit"

    implicitHeight: 142

    // The card's shadow under its face.
    FlatShadow {
        objectName: "walletShadow"
        anchors.fill: parent
        cornerRadius: 18
        blur: 15
        dropY: 18
        color: LifeLook.blackAt(0.45)
    }

    Shape {
        objectName: "face"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0.2 * root.height
                x2: root.width; y2: 0.8 * root.height
                GradientStop { position: LifeLook.walletFace[0].position; color: LifeLook.walletFace[0].colour }
                GradientStop { position: LifeLook.walletFace[1].position; color: LifeLook.walletFace[1].colour }
                GradientStop { position: LifeLook.walletFace[2].position; color: LifeLook.walletFace[2].colour }
                GradientStop { position: LifeLook.walletFace[3].position; color: LifeLook.walletFace[3].colour }
            }
            PathSvg { path: LifeLook.roundedRect(root.width, root.height, 18) }
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 0.2 * root.width; centerY: 0
                focalX: centerX; focalY: centerY
                centerRadius: 220
                GradientStop { position: 0; color: LifeLook.whiteAt(0.22) }
                GradientStop { position: 1; color: LifeLook.whiteAt(0) }
            }
            PathSvg { path: LifeLook.roundedRect(root.width, root.height, 18) }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: LifeLook.whiteAt(0.14)
    }

    Item {
        x: 20
        y: 18
        width: root.width - 40
        height: root.height - 36

        Row {
            id: top
            width: parent.width
            spacing: 9
            MivelMark {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
            }
            Text {
                objectName: "artTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, top.width - 18 - 9 - 9 - wave.width)
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: LifeLook.white
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Symbol {
                id: wave
                anchors.verticalCenter: parent.verticalCenter
                name: "wave.3.right"
                size: 15
                color: LifeLook.whiteAt(0.8)
            }
        }

        Shape {
            objectName: "chip"
            y: top.height + 16
            width: 38
            height: 28
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 38; y2: 28
                    GradientStop { position: LifeLook.walletChip[0].position; color: LifeLook.walletChip[0].colour }
                    GradientStop { position: LifeLook.walletChip[1].position; color: LifeLook.walletChip[1].colour }
                    GradientStop { position: LifeLook.walletChip[2].position; color: LifeLook.walletChip[2].colour }
                }
                PathSvg { path: LifeLook.roundedRect(38, 28, 6) }
            }
        }

        Item {
            anchors.bottom: parent.bottom
            width: parent.width
            height: number.implicitHeight
            Text {
                id: number
                objectName: "number"
                text: "•••• " + (root.digits.length > 0 ? root.digits : "····")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.family: "DejaVu Sans"
                font.letterSpacing: 2.5
                color: LifeLook.whiteAt(0.9)
            }
            Text {
                objectName: "kind"
                anchors.right: parent.right
                anchors.baseline: number.baseline
                text: root.kind
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: LifeLook.whiteAt(0.75)
            }
        }
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: root.title + " card"
}
