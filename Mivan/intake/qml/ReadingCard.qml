import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health
import Mivel.Intake

// The card of a file being read and of what was found in it, drawn from a reading's map
// (DropReading: name, path, doing, noun, found [{id, name, value, tint, alert, change, better}],
// summary, failed) in `tint`: beside the file's first page, scanned while it is read and sealed
// once it is, the wording of what is being done, then the count of what was found and its rows
// in two columns of at most seven, the summary, or why it couldn't be read. It takes no clicks:
// everything passes through to the page below, and the reading's producer takes it away.
HealthCard {
    id: root

    property var reading: null
    property color tint: Theme.green

    readonly property bool hasReading: reading !== null && reading !== undefined
    readonly property bool hasSummary: hasReading && reading.summary !== undefined
    readonly property bool hasFailed: hasReading && reading.failed !== undefined
    // Read once its result is timed: the count shows then, 0 when it carries no rows.
    readonly property bool hasFound: hasReading && reading.foundAt !== undefined && reading.foundAt !== null
    readonly property bool inProgress: hasReading && !hasFound && !hasFailed
    readonly property var found: hasFound && reading.found !== undefined && reading.found !== null ? reading.found : []
    // The rows shown: the first 14, the left column holding the first half (rounded up).
    readonly property var shown: found.slice(0, 14)
    readonly property int half: Math.ceil(shown.length / 2)
    // Each column 292 wide, narrower when the card is.
    readonly property real columnWidth: Math.max(0, Math.min(292, (content.width - 14) / 2))
    // Read on the card: the reveal is no item and inherits nothing.
    readonly property bool still: Design.still
    readonly property color ink: dark ? HealthKit.text : Theme.primary
    readonly property color quiet: dark ? HealthKit.secondaryText : Theme.alpha(Theme.primary, 0.58)
    readonly property color green: Theme.green
    readonly property color orange: Theme.orange
    readonly property color red: Theme.red
    // Shader effects where the renderer draws them (blurs and shadows); none on the software one.
    readonly property bool drawnEffects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    objectName: "readingCard"
    radius: 30
    padding: 32
    implicitWidth: 900
    implicitHeight: Math.max(content.implicitHeight, pane.height) + 2 * padding
    Accessible.role: Accessible.Grouping
    Accessible.name: hasReading ? reading.name : ""

    RowReveal {
        id: reveal
        total: root.shown.length
        still: root.still
    }

    // The scan's sweep, top to bottom every 1.15 s, while the file is read and a moment after.
    property real sweep: 0
    property bool sealed: false
    NumberAnimation on sweep {
        running: root.hasReading && !root.sealed && !root.still
        from: 0; to: 1; duration: 1150; loops: Animation.Infinite
    }
    onHasFoundChanged: {
        if (!hasFound) { sealed = false; return }
        if (still) sealed = true
        else sealTimer.restart()
    }
    Component.onCompleted: {
        if (hasFound) sealed = true
        enter()
    }
    Timer { id: sealTimer; interval: 400; onTriggered: root.sealed = true }

    // Seconds since the reading came, up to a second: the page settles flat in 0.7 s and drops
    // in from 30 below with a small bounce in 0.6 s.
    property real entered: 1
    property string enteredId: ""
    function enter() {
        const id = hasReading ? String(reading.id) : ""
        if (id === enteredId)
            return
        enteredId = id
        entering.stop()
        entered = 1
        if (id !== "" && !still && !hasFound)
            entering.restart()
    }
    onReadingChanged: enter()
    NumberAnimation { id: entering; target: root; property: "entered"; from: 0; to: 1; duration: 1000 }
    readonly property real tilt: 10 * Math.pow(1 - Math.min(entered / 0.7, 1), 3)
    readonly property real drop: entered >= 1 ? 0 : 30 * Math.cos(9 * Math.min(entered / 0.6, 1)) * Math.exp(-6 * Math.min(entered / 0.6, 1))
    // The card itself grows from 0.9 with a damped spring in 0.55 s.
    readonly property real grown: entered >= 1 ? 1 : 0.9 + 0.1 * (1 - Math.cos(9 * Math.min(entered / 0.55, 1)) * Math.exp(-6 * Math.min(entered / 0.55, 1)))
    scale: grown

    // The count in the heading counts up to the rows found.
    property int counted: hasFound ? found.length : 0
    Behavior on counted { enabled: !root.still; NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }

    // The card's face under its glass edge: the page behind doesn't show through the texts.
    Rectangle {
        objectName: "readingFace"
        parent: root
        z: -0.5
        visible: root.dark
        anchors.fill: parent
        radius: root.radius
        color: Theme.readingFace
    }

    // Its edge: a 1.2 line inside the card, the tint at 70 % at the top left going over to white
    // at 8 % at the bottom right.
    Shape {
        objectName: "readingOutline"
        parent: root
        z: 1
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.7) }
                GradientStop { position: 1; color: Theme.alpha(Theme.onAccent, 0.08) }
            }
            PathSvg { path: Graphite.ringPath(root.width, root.height, root.radius, 1.2) }
        }
    }

    // Below the card: its glow in the tint and its shadow, 20 down, in rings that fade outwards.
    Item {
        parent: root
        z: -1
        anchors.fill: parent
        Repeater {
            model: 6
            Rectangle {
                required property int index
                readonly property real spread: 50 * (index + 1) / 6
                x: -spread; y: -spread
                width: root.width + 2 * spread; height: root.height + 2 * spread
                radius: root.radius + spread
                color: Theme.alpha(root.tint, 0.35 / 6 * (1 - index / 6))
            }
        }
        Repeater {
            model: 5
            Rectangle {
                required property int index
                readonly property real spread: 30 * (index + 1) / 5
                x: -spread; y: 20 - spread
                width: root.width + 2 * spread; height: root.height + 2 * spread
                radius: root.radius + spread
                color: Theme.shadowAt(0.5 / 5 * (1 - index / 5))
            }
        }
    }

    Row {
        width: root.contentWidth
        spacing: 34

        // The file's first page (a white sheet when it can't be shown), landscape 330 wide,
        // else 230 × 325, cropped to fill.
        Item {
            id: pane
            objectName: "readingPane"
            readonly property real aspect: preview.status === Image.Ready && preview.implicitHeight > 0
                                           ? preview.implicitWidth / Math.max(preview.implicitHeight, 1) : 0.7
            width: aspect > 1 ? 330 : 230
            height: aspect > 1 ? 330 / aspect : 325
            anchors.verticalCenter: parent.verticalCenter
            // Tilted towards the reader as it comes, then flat; dropping in from below.
            transform: [
                Rotation {
                    objectName: "readingTilt"
                    origin.x: pane.width / 2
                    origin.y: pane.height / 2
                    axis { x: 1; y: -0.4; z: 0 }
                    angle: root.tilt
                },
                Translate { objectName: "readingDrop"; y: root.drop }
            ]
            // Its shadow, 10 down.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property real spread: 18 * (index + 1) / 4
                    x: -spread; y: 10 - spread
                    width: pane.width + 2 * spread; height: pane.height + 2 * spread
                    radius: 10 + spread
                    color: Theme.shadowAt(0.45 / 4 * (1 - index / 4))
                }
            }
            Item {
                id: page
                anchors.fill: parent
                clip: true
                // Rounded corners where the renderer draws the mask; square ones on the software one.
                layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: OpacityMaskEffect { maskSource: pageMask }
                Rectangle {
                    objectName: "readingSheet"
                    anchors.fill: parent
                    radius: 10
                    color: Theme.codeField
                }
                Image {
                    id: preview
                    objectName: "readingPreview"
                    anchors.fill: parent
                    source: root.hasReading && (root.reading.path || "") !== ""
                            ? "image://droppreview/" + encodeURIComponent(root.reading.path) : ""
                    asynchronous: true
                    cache: false
                    fillMode: Image.PreserveAspectCrop
                    verticalAlignment: Image.AlignTop
                    smooth: true
                    mipmap: true
                    visible: status === Image.Ready
                }
                // The scan: a wash down to the line, and the line.
                Item {
                    objectName: "readingScan"
                    anchors.fill: parent
                    visible: root.hasReading && !root.sealed
                    Rectangle {
                        width: parent.width
                        height: root.sweep * parent.height
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme.alpha(root.tint, 0) }
                            GradientStop { position: 1; color: Theme.alpha(root.tint, 0.16) }
                        }
                    }
                    // The line, blurred by 3, casting the tint's light 14 around.
                    Item {
                        objectName: "readingScanLine"
                        width: parent.width
                        height: 26
                        y: root.sweep * parent.height - 13
                        layer.enabled: root.drawnEffects
                        layer.effect: DropShadowEffect { color: root.tint; radius: 14; samples: 29; transparentBorder: true }
                        Rectangle {
                            anchors.fill: parent
                            layer.enabled: root.drawnEffects
                            layer.effect: FastBlurEffect { radius: 3; transparentBorder: true }
                            gradient: Gradient {
                                GradientStop { position: 0; color: Theme.alpha(root.tint, 0) }
                                GradientStop { position: 0.3; color: Theme.alpha(root.tint, 0.85) }
                                GradientStop { position: 0.5; color: Theme.onAccent }
                                GradientStop { position: 0.7; color: Theme.alpha(root.tint, 0.85) }
                                GradientStop { position: 1; color: Theme.alpha(root.tint, 0) }
                            }
                        }
                    }
                }
            }
            Rectangle {
                id: pageMask
                anchors.fill: parent
                radius: 10
                visible: false
            }
            // The seal once the file is read.
            Rectangle {
                id: seal
                objectName: "readingSeal"
                anchors.centerIn: parent
                width: 64
                height: 64
                radius: 32
                color: root.green
                visible: root.sealed && !root.hasFailed
                // Its glow: green at 70 %, 18 around.
                layer.enabled: visible && root.drawnEffects
                layer.effect: DropShadowEffect { objectName: "readingSealGlow"; color: Theme.alpha(root.green, 0.7); radius: 18; samples: 37; transparentBorder: true }
                scale: visible ? 1 : 0.6
                opacity: visible ? 1 : 0
                Behavior on scale { enabled: !root.still; SpringAnimation { spring: 4; damping: 0.3 } }
                Behavior on opacity { enabled: !root.still; NumberAnimation { duration: 150 } }
                // The check, drawing itself in 0.5 s, easing out.
                property real drawn: 0
                onVisibleChanged: {
                    checking.stop()
                    drawn = visible && root.still ? 1 : 0
                    if (visible && !root.still)
                        checking.restart()
                }
                Component.onCompleted: drawn = visible ? 1 : 0
                NumberAnimation { id: checking; target: seal; property: "drawn"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
                Shape {
                    id: check
                    objectName: "readingCheck"
                    anchors.centerIn: parent
                    width: 28
                    height: 22
                    visible: seal.drawn > 0
                    // Its length in line widths: the dash drawn is that much of it.
                    readonly property real stroke: 5.5
                    readonly property real length: (Math.hypot(0.36 * width, 0.45 * height) + Math.hypot(0.64 * width, height)) / stroke
                    ShapePath {
                        strokeColor: Theme.onAccent
                        strokeWidth: check.stroke
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [check.length * seal.drawn, check.length * 2]
                        startX: 0; startY: 0.55 * check.height
                        PathLine { x: 0.36 * check.width; y: check.height }
                        PathLine { x: check.width; y: 0 }
                    }
                }
            }
        }

        ColumnLayout {
            id: content
            width: Math.min(598, root.contentWidth - pane.width - 34)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16

            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                // While it is read: three dots that swell one after another, and what is done.
                Row {
                    objectName: "readingSpinner"
                    visible: root.inProgress
                    spacing: 4
                    Layout.alignment: Qt.AlignVCenter
                    Repeater {
                        model: 3
                        Rectangle {
                            required property int index
                            objectName: "readingDot"
                            // 0 at rest, 1 at the top of the swell: the dot grows and brightens together.
                            property real pulse: 0
                            width: 7; height: 7; radius: 3.5
                            color: root.tint
                            scale: 0.6 + 0.6 * pulse
                            opacity: 0.45 + 0.55 * pulse
                            SequentialAnimation on pulse {
                                running: root.inProgress && !root.still
                                loops: Animation.Infinite
                                PauseAnimation { duration: index * 146 }
                                NumberAnimation { from: 0; to: 1; duration: 208; easing.type: Easing.OutSine }
                                NumberAnimation { from: 1; to: 0; duration: 208; easing.type: Easing.InSine }
                                PauseAnimation { duration: 417 - index * 146 }
                            }
                        }
                    }
                }
                Text {
                    objectName: "readingDoing"
                    visible: root.inProgress
                    text: root.hasReading ? root.reading.doing : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 19
                    font.weight: Font.Bold
                    color: root.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    CutTip {}
                }
                Symbol {
                    visible: root.hasFound
                    name: "checkmark.seal.fill"
                    size: 19
                    color: root.green
                }
                Text {
                    objectName: "readingCount"
                    visible: root.hasFound
                    text: root.hasFound ? root.counted + " " + (root.reading.noun || "results") + " found" : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 19
                    font.weight: Font.Bold
                    color: root.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    CutTip {}
                }
            }

            // What was made of it, or the file's name until then.
            SizedText {
                objectName: "readingName"
                visible: !root.hasSummary
                text: root.hasReading ? root.reading.name : ""
                weight: Font.Medium
                color: root.quiet
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            SizedText {
                objectName: "readingSummary"
                visible: root.hasSummary
                text: root.hasSummary ? root.reading.summary : ""
                weight: Font.Medium
                color: root.quiet
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            // The rows: 217 high whether or not any is in yet, so the card keeps its size.
            RowLayout {
                objectName: "foundBlock"
                spacing: 14
                Layout.preferredHeight: 217
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                Repeater {
                    model: 2
                    ColumnLayout {
                        id: foundColumn
                        required property int index
                        readonly property int first: index === 0 ? 0 : root.half
                        objectName: index === 0 ? "foundLeft" : "foundRight"
                        Layout.preferredWidth: root.columnWidth
                        Layout.alignment: Qt.AlignTop
                        spacing: 7
                        Repeater {
                            model: foundColumn.index === 0 ? root.shown.slice(0, root.half) : root.shown.slice(root.half)
                            delegate: Rectangle {
                                id: foundRow
                                required property var modelData
                                required property int index
                                readonly property int place: foundColumn.first + index
                                readonly property bool revealed: place < reveal.revealed
                                readonly property bool tinted: modelData.tint !== undefined && modelData.tint !== ""
                                objectName: "foundRow"
                                Layout.preferredWidth: root.columnWidth
                                implicitHeight: 24
                                radius: 7
                                color: Theme.alpha(root.ink, 0.06)
                                opacity: revealed ? 1 : 0
                                // Each slides in from 18 to the right as it shows.
                                transform: Translate { objectName: "foundSlide"; x: 18 * (1 - foundRow.opacity) }
                                // and comes into focus: blurred by 4 at first, sharp once in place.
                                layer.enabled: opacity > 0.01 && opacity < 0.99 && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                                layer.effect: FastBlurEffect { objectName: "foundBlur"; radius: 4 * (1 - foundRow.opacity); transparentBorder: true }
                                Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 10
                                    anchors.rightMargin: 10
                                    spacing: 8
                                    Rectangle {
                                        objectName: "foundDot"
                                        implicitWidth: 7
                                        implicitHeight: 7
                                        radius: 3.5
                                        color: foundRow.tinted ? foundRow.modelData.tint : Theme.alpha(root.ink, 0.4)
                                        // A tinted dot glows in its tint at 80 %, 4 around.
                                        layer.enabled: foundRow.tinted && root.drawnEffects
                                        layer.effect: DropShadowEffect { color: Theme.alpha(foundRow.modelData.tint, 0.8); radius: 4; samples: 9; transparentBorder: true }
                                    }
                                    SizedText {
                                        objectName: "foundName"
                                        text: foundRow.modelData.name
                                        weight: Font.DemiBold
                                        color: root.ink
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 4
                                    }
                                    SizedText {
                                        objectName: "foundValue"
                                        text: foundRow.modelData.value
                                        weight: Font.Bold
                                        color: foundRow.modelData.alert ? root.red : root.ink
                                    }
                                    SizedText {
                                        objectName: "foundChange"
                                        visible: foundRow.modelData.change !== undefined
                                        text: visible ? foundRow.modelData.change : ""
                                        size: 10.5
                                        weight: Font.Bold
                                        color: foundRow.modelData.better === true ? root.green
                                             : foundRow.modelData.better === false ? root.orange : Theme.alpha(root.ink, 0.5)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "readingFailed"
                visible: root.hasFailed
                text: root.hasFailed ? root.reading.failed : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: root.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
