import QtQuick
import Mivel.Money
import Mivel.Ui

// The square tile standing for a payee, merchant or subscription: the brand's colour (or the
// name's palette colour) with a soft top highlight, and the brand's mark or a one-letter
// monogram. Decorative: views show the name beside it.
Item {
    id: root

    property string name: ""
    property string brandId: ""
    property real size: 32

    readonly property var tile: BrandMarks.tile(name, brandId)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        id: shape
        objectName: "shape"
        anchors.fill: parent
        radius: 0.27 * root.size
        gradient: Gradient {
            GradientStop { position: 0; color: root.tile.top }
            GradientStop { position: 1; color: root.tile.colour }
        }
        border.width: 0.75
        border.color: root.tile.innerBorder

        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadowEffect {
            color: root.tile.shadow
            radius: 0.12 * root.size
            samples: 9
            verticalOffset: 0.06 * root.size
            transparentBorder: true
        }

        // the highlight on the upper half
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0; color: root.tile.highlight }
                GradientStop { position: 0.5; color: root.tile.highlightEnd }
            }
        }

        Image {
            id: mark
            objectName: "mark"
            visible: root.tile.mark !== ""
            anchors.fill: parent
            anchors.margins: 0.23 * root.size
            source: root.tile.mark
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectFit
            // Tinted where the renderer draws shader effects; the software one shows the mark as drawn.
            layer.enabled: visible && Appearance.effects
            layer.effect: ColorOverlayEffect { color: root.tile.foreground }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "monogram"
            visible: root.tile.mark === ""
            anchors.fill: parent
            anchors.margins: 0.1 * root.size
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.tile.monogram
            color: root.tile.foreground
            font.bold: true
            font.pixelSize: (root.tile.smallText ? 0.36 : 0.44) * root.size
            fontSizeMode: Text.Fit
            minimumPixelSize: font.pixelSize / 2
        }
    }
}
