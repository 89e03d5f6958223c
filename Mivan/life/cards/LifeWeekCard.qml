import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// The last seven days as capsule bars, today last in amber; a menu narrows them to one category
// and the bubble stands over the hovered day, else over today.
LifeCard {
    id: root

    required property LifeBento bento
    property string category: "" // raw value; "" for all
    property int hover: -1
    // Read again whenever the figures change.
    readonly property var view: bento.revision >= 0 ? bento.week(category, hover) : ({})
    readonly property int dayCount: view.days ? view.days.length : 0

    // Shader effects where the renderer draws them; on the software renderer flat rounded layers
    // stand in for the glow and the shadow.
    readonly property bool shaded: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    function categoryItems() {
        const items = [{ title: "All categories", action: () => { root.category = "" } }, null]
        for (const c of bento.weekCategories)
            items.push({ title: c.title, action: () => { root.category = c.category } })
        return items
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(title.implicitHeight, filter.height)
        WhiteTitle {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            text: "Last 7 days"
        }
        PillLabel {
            id: filter
            objectName: "categoryMenu"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: root.view.filter || "All categories"
            onClicked: PopMenu.show(root.categoryItems())
        }
    }

    Row {
        objectName: "total"
        y: header.height + 12
        Text {
            id: totalAmount
            objectName: "totalAmount"
            text: root.view.total || ""
            textFormat: Text.PlainText
            font.pixelSize: 44
            font.family: "DejaVu Sans"
            font.letterSpacing: -1.4
            color: LifeLook.ink
        }
        Text {
            y: totalAmount.baselineOffset - baselineOffset
            text: "  spent"
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.letterSpacing: -1.4
            color: LifeLook.whiteAt(0.4)
        }
    }

    Row {
        objectName: "chart"
        anchors.bottom: parent.bottom
        width: parent.width
        Repeater {
            model: root.view.days || []
            Item {
                id: day
                required property var modelData
                required property int index
                objectName: "day" + index
                width: root.dayCount > 0 ? parent.width / root.dayCount : 0
                height: 176 + 12 + weekday.implicitHeight

                Item {
                    id: column
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 34
                    height: 176
                    Rectangle {
                        anchors.fill: parent
                        radius: 17
                        color: LifeLook.whiteAt(0.055)
                    }
                    // Today's amber glow where the renderer has no shader effects.
                    FlatShadow {
                        objectName: "todayGlow"
                        visible: day.modelData.today && bar.visible && !root.shaded
                        anchors.bottom: parent.bottom
                        width: 34
                        height: bar.height
                        cornerRadius: 17
                        blur: 11
                        color: LifeLook.at(LifeLook.orange, 0.45)
                    }
                    Rectangle {
                        id: bar
                        objectName: "bar"
                        anchors.bottom: parent.bottom
                        width: 34
                        height: day.modelData.height
                        visible: height > 0
                        radius: 17
                        gradient: Gradient {
                            GradientStop { position: 0; color: day.modelData.today ? LifeLook.cream : LifeLook.mist }
                            GradientStop { position: day.modelData.today ? 0.4 : 0.45; color: day.modelData.today ? LifeLook.gold : LifeLook.lavender }
                            GradientStop { position: 1; color: day.modelData.today ? LifeLook.orange : LifeLook.purple }
                        }
                        // The inner edge lit from the top, white at 0.6 fading out a fifth of the way down.
                        EdgeHighlight {
                            anchors.fill: parent
                            radius: parent.radius
                            strength: 0.6
                            reach: parent.height * 0.2
                        }
                        // Today's bar glows amber where the renderer draws effects.
                        layer.enabled: day.modelData.today && visible && root.shaded
                        layer.effect: DropShadowEffect {
                            color: LifeLook.at(LifeLook.orange, 0.45)
                            radius: 11
                            samples: 23
                            transparentBorder: true
                        }
                    }
                    Rectangle {
                        objectName: "bubble"
                        visible: day.modelData.selected
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: -34
                        width: bubbleText.implicitWidth + 18
                        height: bubbleText.implicitHeight + 8
                        radius: 10
                        color: LifeLook.white
                        layer.enabled: visible && root.shaded
                        layer.effect: DropShadowEffect {
                            color: LifeLook.blackAt(0.35)
                            radius: 7
                            samples: 15
                            verticalOffset: 6
                            transparentBorder: true
                        }
                        FlatShadow {
                            objectName: "bubbleShadow"
                            visible: !root.shaded
                            z: -1
                            anchors.fill: parent
                            cornerRadius: parent.radius
                            blur: 7
                            dropY: 6
                            color: LifeLook.blackAt(0.35)
                        }
                        SizedText {
                            id: bubbleText
                            objectName: "bubbleText"
                            anchors.centerIn: parent
                            text: day.modelData.bubble
                            size: 12.5
                            font.weight: Font.DemiBold
                            color: LifeLook.bubbleText
                        }
                    }
                }

                Text {
                    id: weekday
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    text: day.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: day.modelData.today ? Font.DemiBold : Font.Normal
                    color: day.modelData.today ? LifeLook.white : LifeLook.whiteAt(0.4)
                }

                HoverHandler {
                    id: hoverHere
                    onHoveredChanged: {
                        if (hovered)
                            root.hover = day.index
                        else if (root.hover === day.index)
                            root.hover = -1
                    }
                }
                PlainToolTip {
                    visible: hoverHere.hovered
                    text: day.modelData.tooltip
                }
            }
        }
    }
}
