import QtQuick
import QtQuick.Shapes
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// The route picture of one trip: a dark map framed on the two airports with the great circle
// between them, or, when an airport isn't known or `flat` asks for it, a dotted backdrop with an
// arc from one label to the other and the plane along it by the trip's progress. A pill at the
// top left names the route and the distance. Nothing on it takes a click.
Item {
    id: root

    property var value: null
    property bool flat: false
    property alias now: mapModel.now

    readonly property FlightMapModel model: FlightMapModel {
        id: mapModel
        value: root.value
        flat: root.flat
    }
    readonly property var picture: model.view
    readonly property bool showsMap: picture.showsMap === true

    implicitHeight: 360
    implicitWidth: 480
    Layout.minimumHeight: 360
    clip: true

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 24
        gradient: Gradient {
            GradientStop { position: 0; color: TripLook.arcTop }
            GradientStop { position: 1; color: TripLook.arcBottom }
        }
    }

    // The map: sea and land, the great-circle line and the two airports' pills.
    Item {
        id: mapLayer
        objectName: "map"
        anchors.fill: parent
        visible: root.showsMap
        // Taken again when the size or the trip changes.
        readonly property var marks: root.showsMap && root.picture.route !== undefined
                                     ? root.model.mapMarks(width, height) : ({})

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: TripLook.mapSea
        }
        Repeater {
            objectName: "land"
            model: mapLayer.marks.land || []
            delegate: Shape {
                required property var modelData
                anchors.fill: parent
                ShapePath {
                    fillColor: TripLook.mapLand
                    strokeColor: TripLook.white(0.10)
                    strokeWidth: 1
                    joinStyle: ShapePath.RoundJoin
                    PathPolyline { path: modelData }
                }
            }
        }
        Repeater {
            objectName: "lakes"
            model: mapLayer.marks.lakes || []
            delegate: Shape {
                required property var modelData
                anchors.fill: parent
                ShapePath {
                    fillColor: TripLook.mapSea
                    strokeColor: TripLook.white(0.10)
                    strokeWidth: 1
                    joinStyle: ShapePath.RoundJoin
                    PathPolyline { path: modelData }
                }
            }
        }
        // The great circle, from pale pink at the departure to the accent at the arrival;
        // dashed until the trip is under way.
        Canvas {
            id: routeLine
            objectName: "routeLine"
            anchors.fill: parent
            readonly property var points: mapLayer.marks.line || []
            readonly property bool dashed: root.picture.dashed === true
            onPointsChanged: requestPaint()
            onDashedChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (points.length < 2)
                    return
                const first = points[0], last = points[points.length - 1]
                const gradient = ctx.createLinearGradient(first.x, first.y, last.x, last.y)
                gradient.addColorStop(0, TripLook.routeStart)
                gradient.addColorStop(1, TripLook.flight)
                ctx.strokeStyle = gradient
                ctx.lineWidth = 3
                ctx.lineCap = "round"
                ctx.lineJoin = "miter"
                ctx.miterLimit = 10
                ctx.setLineDash(dashed ? [2, 2] : []) // 6 and 6 points at a width of 3
                ctx.beginPath()
                ctx.moveTo(first.x, first.y)
                for (let i = 1; i < points.length; ++i)
                    ctx.lineTo(points[i].x, points[i].y)
                ctx.stroke()
            }
        }
        TripLabelPill {
            glow: true
            text: root.picture.fromLabel || ""
            readonly property point at: mapLayer.marks.from || Qt.point(-100, -100)
            x: at.x - width / 2
            y: at.y - height / 2
        }
        TripLabelPill {
            glow: true
            text: root.picture.toLabel || ""
            readonly property point at: mapLayer.marks.to || Qt.point(-100, -100)
            x: at.x - width / 2
            y: at.y - height / 2
        }
    }

    // The drawn arc.
    Item {
        objectName: "arc"
        anchors.fill: parent
        visible: !root.showsMap

        Canvas {
            id: dots
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = TripLook.white(0.08)
                const xs = TripLook.dots(width)
                const ys = TripLook.dots(height)
                for (const x of xs)
                    for (const y of ys) {
                        ctx.beginPath()
                        ctx.ellipse(x, y, 1.6, 1.6)
                        ctx.fill()
                    }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                objectName: "arcLine"
                strokeColor: TripLook.faded(TripLook.flight, 0.85)
                strokeWidth: 3
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.MiterJoin
                miterLimit: 10
                strokeStyle: root.picture.dashed ? ShapePath.DashLine : ShapePath.SolidLine
                dashPattern: [2, 2]
                startX: 0.18 * root.width; startY: 0.68 * root.height
                PathQuad {
                    x: 0.82 * root.width; y: 0.62 * root.height
                    controlX: 0.5 * root.width; controlY: 0.08 * root.height
                }
            }
        }
        Item {
            objectName: "plane"
            readonly property point at: TripLook.arcPoint(root.width, root.height, root.picture.planeT || 0.02)
            x: at.x - width / 2
            y: at.y - height / 2
            width: planeGlow.width
            height: planeGlow.height
            Symbol {
                id: planeGlow
                name: "airplane"
                size: 26
                color: TripLook.faded(TripLook.flight, 0.35)
                rotation: -12
            }
            Symbol {
                anchors.centerIn: parent
                name: "airplane"
                size: 18
                font.bold: true
                color: TripLook.white(1)
                rotation: -12
            }
        }
        TripLabelPill {
            text: root.picture.fromLabel || ""
            readonly property point at: TripLook.arcPoint(root.width, root.height, 0)
            x: at.x - width / 2
            y: at.y + 20 - height / 2
        }
        TripLabelPill {
            text: root.picture.toLabel || ""
            readonly property point at: TripLook.arcPoint(root.width, root.height, 1)
            x: at.x - width / 2
            y: at.y + 20 - height / 2
        }
    }

    // The route header.
    Rectangle {
        objectName: "header"
        x: 16
        y: 16
        radius: height / 2
        color: TripLook.headerFill
        width: headerRow.implicitWidth + 24
        height: headerRow.implicitHeight + 16
        Row {
            id: headerRow
            anchors.centerIn: parent
            spacing: 8
            Symbol {
                name: "airplane"
                size: 12
                font.bold: true
                color: TripLook.flight
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "route"
                text: root.picture.route || ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: TripLook.strong
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "distance"
                visible: (root.picture.distance || "") !== ""
                text: root.picture.distance || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: TripLook.white(0.55)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: 1
        border.color: TripLook.white(0.1)
    }
}
