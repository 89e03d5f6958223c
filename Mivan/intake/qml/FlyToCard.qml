import QtQuick
import Mivel.Ui
import Mivel.Intake

// The leaving movement of a reading card, as if it flew into the card that takes its result: at
// progress `p` (0 at rest, 1 fully flown) the content shrinks towards its top-trailing corner to
// 1 − 0.4 p, moves 140 p points right and 70 p up, blurs by 14 p and fades to 1 − p. With reduced
// motion it only fades. The blur needs a real renderer; the software one leaves it out.
Item {
    id: root

    property real p: 0
    readonly property var flight: IntakeKit.flyToCard(p)
    readonly property bool moves: !Appearance.reduceMotion
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "flight"
        width: root.width
        height: root.height
        opacity: root.flight.opacity
        transform: [
            Scale {
                origin.x: holder.width
                origin.y: 0
                xScale: root.moves ? root.flight.scale : 1
                yScale: xScale
            },
            Translate {
                x: root.moves ? root.flight.dx : 0
                y: root.moves ? root.flight.dy : 0
            }
        ]
        layer.enabled: root.moves && root.flight.blur > 0.5 && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FastBlurEffect { radius: root.flight.blur * 2 }
    }
}
