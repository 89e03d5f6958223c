import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Food
import Mivel.Health
import Mivel.Intake

// The health page's food part, over the model's `food` figures (foodfigures.h): the title row,
// then today's card (the calories ring against the goal, the protein, carbs and fat bars, the
// fiber line) beside the week's card (the last seven days' calories as bars with the goal line,
// the day under the pointer read out, the average over the days with meals), then one tile per
// meal of today. A tile opens the meal in full in a popover (MealDetail: edit its title, kind
// and foods, or remove it with its own Undo); its context menu removes it through the model
// (`health.removeMeal`), which the page's notice can undo. Without a meal in seven days a card
// says how meals arrive. "Add meal" (with `add`, the page's photo chooser) hands photos to be
// read as meals. The numbers are the model's; every text is plain.
Column {
    id: root

    property var health: null // HealthModel
    property var food: ({})
    property bool shown: false
    property bool showsTitle: true
    // Chooses meal photos to read (the page's drops); null: no "Add meal".
    property var add: null

    readonly property bool hasMeals: food.hasMeals === true
    readonly property bool hasWeek: food.hasWeek === true
    readonly property color foodTint: (food.ring || {}).tint || Theme.orange
    // The meal whose card the popover shows (its card value), and the tile it opened from.
    property var openMeal: null

    objectName: "foodSection"
    spacing: 14

    // The card opens in the window's overlay, under its tile, or over it when the window has no
    // room below, always wholly inside the window (a card taller than the window scrolls).
    readonly property real detailMargin: 12
    function openFrom(tile) {
        openMeal = tile.meal.card
        const area = detail.parent
        const r = tile.mapToItem(area, 0, 0, tile.width, tile.height)
        const m = detailMargin
        const w = detail.width
        const h = Math.min(detail.implicitHeight, Math.max(0, area.height - 2 * m))
        detail.height = h
        detail.x = Math.max(m, Math.min(r.x, area.width - w - m))
        let y = r.y + r.height + 6
        if (y + h > area.height - m) {
            const above = r.y - 6 - h
            y = above >= m ? above : Math.max(m, area.height - m - h)
        }
        detail.y = y
        detail.open()
    }

    RowLayout {
        visible: root.showsTitle
        width: parent.width
        SectionTitle {
            objectName: "foodTitle"
            Layout.fillWidth: true
            title: "Food"
            detail: root.food.detail || ""
            symbol: "fork.knife"
            tint: root.foodTint
        }
        GraphiteButton {
            objectName: "addMeal"
            visible: root.add !== null
            Layout.alignment: Qt.AlignBottom
            text: "Add meal"
            symbol: "camera.fill"
            controlSize: Graphite.Small
            ToolTip.visible: hovered
            ToolTip.text: "A photo of your meal, read by your AI"
            onClicked: root.add()
        }
    }

    // No meal in seven days: how meals come in.
    HealthCard {
        objectName: "foodEmpty"
        visible: !root.hasMeals && !root.hasWeek
        width: parent.width
        height: visible ? emptyRow.implicitHeight + 2 * padding : 0
        dark: true
        radius: 22
        padding: 18
        RowLayout {
            id: emptyRow
            width: parent.width
            spacing: 18
            Rectangle {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                radius: 18
                color: Theme.alpha(root.foodTint, 0.14)
                Symbol { anchors.centerIn: parent; name: "fork.knife"; size: 28; color: root.foodTint }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "foodEmptyTitle"
                    textFormat: Text.PlainText
                    text: root.add !== null ? "Drop a photo of your meal" : "No meals in the last seven days"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: root.add !== null
                          ? "Your AI names each food, estimates its portion, and logs calories, protein, carbs, fat, fiber, sugar and salt."
                          : "Tell Mivel in chat what you ate, or send it a photo of your meal: it logs each food with its calories, protein, carbs, fat, fiber, sugar and salt, and your day shows here."
                    font.pixelSize: 13
                    color: HealthKit.secondaryText
                }
            }
        }
    }

    // Today's card and the week's card, side by side at the taller one's height.
    Row {
        id: cards
        visible: root.hasMeals || root.hasWeek
        width: parent.width
        spacing: 16
        readonly property real cardWidth: (width - spacing) / 2
        readonly property real cardHeight: Math.max(todayColumn.implicitHeight, weekColumn.implicitHeight) + 36
        height: visible ? cardHeight : 0

        // Glows when a meal photo's reading lands.
        LandingGlow {
            objectName: "foodTodayGlow"
            width: cards.cardWidth
            height: cards.cardHeight
            token: root.health ? root.health.mealLanded : 0
            // The part may be made as the meal lands: it glows as it comes.
            onAppear: true
            radius: 22
            tint: Graphite.accent
            HealthCard {
                objectName: "foodToday"
                width: parent.width
                height: parent.height
                dark: true
                radius: 22
                padding: 18
                RowLayout {
                    id: todayColumn
                    width: parent.width
                    spacing: 22
                    Ring {
                        objectName: "foodRing"
                        Layout.preferredWidth: 136
                        Layout.preferredHeight: 136
                        Layout.alignment: Qt.AlignVCenter
                        lineWidth: 13
                        shown: root.shown
                        fraction: (root.food.ring || {}).fraction || 0
                        tint: (root.food.ring || {}).over === true ? Theme.orange : root.foodTint
                        Column {
                            spacing: 0
                            Text {
                                objectName: "foodCalories"
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: (root.food.ring || {}).calories || "0"
                                font.pixelSize: 30
                                font.weight: Font.Medium
                                color: HealthKit.text
                            }
                            Text {
                                objectName: "foodGoal"
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: (root.food.ring || {}).goal || ""
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: HealthKit.secondaryText
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 12
                        Repeater {
                            model: root.food.macros || []
                            delegate: ColumnLayout {
                                id: macro
                                required property var modelData
                                objectName: "macro_" + modelData.name
                                Layout.fillWidth: true
                                spacing: 5
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Rectangle { Layout.preferredWidth: 7; Layout.preferredHeight: 7; radius: 3.5; color: macro.modelData.colour }
                                    SizedText {
                                        objectName: "macroRowName"
                                        text: macro.modelData.name
                                        size: 12.5
                                        font.weight: Font.DemiBold
                                        color: HealthKit.text
                                    }
                                    Item { Layout.fillWidth: true }
                                    SizedText {
                                        objectName: "amount"
                                        text: macro.modelData.amount
                                        size: 12.5
                                        font.weight: Font.DemiBold
                                        color: HealthKit.text
                                    }
                                }
                                Item {
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 7
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 3.5
                                        color: Theme.alpha(macro.modelData.colour, 0.16)
                                    }
                                    Rectangle {
                                        objectName: "fill"
                                        height: parent.height
                                        radius: 3.5
                                        color: macro.modelData.colour
                                        width: Math.max(5, parent.width * (root.shown || Design.still ? macro.modelData.fill : 0))
                                        Behavior on width {
                                            enabled: !Design.still && !Appearance.reduceMotion
                                            NumberAnimation { duration: 900; easing.type: Easing.OutCubic }
                                        }
                                    }
                                }
                            }
                        }
                        SizedText {
                            objectName: "foodExtras"
                            visible: text.length > 0
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: root.food.extras || ""
                            size: 11.5
                            color: HealthKit.secondaryText
                        }
                    }
                }
            }
        }

        HealthCard {
            objectName: "foodWeek"
            width: cards.cardWidth
            height: cards.cardHeight
            dark: true
            radius: 22
            padding: 18
            ColumnLayout {
                id: weekColumn
                width: parent.width
                spacing: 10
                readonly property var week: root.food.week || []
                readonly property var picked: {
                    const slot = chartHover.picked
                    if (slot === null || slot === undefined)
                        return null
                    for (const entry of week)
                        if (entry.slot === slot)
                            return entry
                    return null
                }
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Calories \u00b7 7 days"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    SizedText {
                        objectName: "weekPicked"
                        opacity: weekColumn.picked ? 1 : 0
                        Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 150 } }
                        text: weekColumn.picked ? weekColumn.picked.header : ""
                        size: 11.5
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                    }
                }
                // The bars over a value axis from 0 to the scale's top, the goal line across.
                Item {
                    id: chart
                    objectName: "weekChart"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 130
                    Accessible.role: Accessible.Chart
                    Accessible.name: "Calories, last 7 days"
                    Accessible.description: root.food.spoken || ""
                    readonly property real axisWidth: 40
                    readonly property rect plot: Qt.rect(axisWidth, 14, Math.max(1, width - axisWidth), Math.max(1, height - 14 - 18))
                    readonly property real band: plot.width / 7
                    readonly property real scaleTop: (root.food.scale || {}).top || 1
                    function yOf(value) { return plot.y + plot.height * (1 - Math.max(0, value) / scaleTop) }

                    Repeater {
                        model: (root.food.scale || {}).ticks || []
                        delegate: Item {
                            required property var modelData
                            Rectangle {
                                x: chart.plot.x
                                y: chart.yOf(modelData.value)
                                width: chart.plot.width
                                height: 0.6
                                color: Theme.alpha(HealthKit.text, 0.12)
                            }
                            Text {
                                textFormat: Text.PlainText
                                x: 0
                                width: chart.axisWidth - 6
                                horizontalAlignment: Text.AlignRight
                                y: chart.yOf(modelData.value) - height / 2
                                text: modelData.label
                                font.pixelSize: 10
                                color: HealthKit.secondaryText
                            }
                        }
                    }
                    Repeater {
                        model: root.food.axis || []
                        delegate: Text {
                            required property string modelData
                            required property int index
                            textFormat: Text.PlainText
                            x: chart.plot.x + (index + 0.5) * chart.band - width / 2
                            y: chart.plot.y + chart.plot.height + 4
                            text: modelData
                            font.pixelSize: 10
                            color: HealthKit.secondaryText
                        }
                    }
                    Repeater {
                        model: weekColumn.week
                        delegate: Item {
                            id: bar
                            required property var modelData
                            objectName: "bar_" + modelData.slot
                            readonly property real barHeight: chart.plot.y + chart.plot.height - chart.yOf(modelData.calories)
                            readonly property real shownOpacity: modelData.today ? 0.3
                                : (weekColumn.picked === null || weekColumn.picked.slot === modelData.slot) ? 0.78 : 0.35
                            x: chart.plot.x + (modelData.slot + 0.5) * chart.band - width / 2
                            width: chart.band * 0.4
                            height: root.shown || Design.still ? barHeight : 0
                            y: chart.plot.y + chart.plot.height - height
                            opacity: shownOpacity
                            clip: true
                            Behavior on height {
                                enabled: !Design.still && !Appearance.reduceMotion
                                NumberAnimation { duration: 600; easing.type: Easing.OutCubic }
                            }
                            // Rounded at the top; the clip cuts the base square.
                            Rectangle { width: parent.width; height: parent.height + 4; radius: 4; color: root.foodTint }
                        }
                    }
                    Repeater {
                        model: weekColumn.week
                        delegate: SizedText {
                            objectName: "soFar"
                            required property var modelData
                            visible: modelData.today
                            text: "so far"
                            x: chart.plot.x + (modelData.slot + 0.5) * chart.band - width / 2
                            y: chart.yOf(modelData.calories) - height - 2
                            size: 9.5
                            font.weight: Font.DemiBold
                            color: HealthKit.secondaryText
                        }
                    }
                    Rectangle {
                        objectName: "goalLine"
                        x: chart.plot.x
                        y: chart.yOf(root.food.goal || 0)
                        width: chart.plot.width
                        height: 1
                        color: Theme.alpha(HealthKit.secondaryText, 0.55)
                    }
                    Text {
                        objectName: "goalLabel"
                        textFormat: Text.PlainText
                        x: chart.plot.x + chart.plot.width - width
                        y: chart.yOf(root.food.goal || 0) - height - 2
                        text: root.food.goalLabel || ""
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                    }
                    ChartHover {
                        id: chartHover
                        anchors.fill: parent
                        plot: chart.plot
                        valueAt: function(plotX) {
                            const slot = Math.floor(plotX / chart.band)
                            return slot >= 0 && slot < 7 ? slot : null
                        }
                        positionOf: function(slot) { return (slot + 0.5) * chart.band }
                        snap: function(slot) {
                            for (const entry of weekColumn.week)
                                if (entry.slot === slot)
                                    return slot
                            return null
                        }
                        bubble: function(slot) {
                            for (const entry of weekColumn.week)
                                if (entry.slot === slot)
                                    return { title: entry.title, rows: entry.rows }
                            return null
                        }
                    }
                }
                Text {
                    objectName: "weekAverage"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: root.food.average || ""
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
        }
    }

    // Today's meals, one tile each, with room above for a tile's lift and below for its shadow
    // (8 down, 14 of blur), which the clip would cut.
    Flickable {
        objectName: "mealTiles"
        visible: root.hasMeals
        width: parent.width
        height: visible ? tilesRow.implicitHeight + 6 + 22 : 0
        contentWidth: tilesRow.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: tilesRow
            y: 6
            x: 4
            spacing: 12
            Repeater {
                model: root.food.meals || []
                delegate: MealTile {
                    required property var modelData
                    meal: modelData
                    onOpened: tile => root.openFrom(tile)
                    onRemoved: id => { if (root.health) root.health.removeMeal(id) }
                }
            }
        }
    }

    // The meal in full (MealDetail): what it holds, the editor for its title, kind and foods,
    // Remove meal with its own Undo. It stays open when the meal leaves the row, so the Undo is
    // still there.
    Popup {
        id: detail
        objectName: "mealDetail"
        parent: root.Overlay.overlay ? root.Overlay.overlay : root
        width: Math.min(440 + 2 * padding, root.width)
        margins: root.detailMargin
        padding: 0
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.openMeal = null
        background: Rectangle {
            radius: 18
            color: Theme.windowFill
            border.width: 1
            border.color: Theme.outline
        }
        contentItem: Flickable {
            implicitWidth: detail.width - 2 * detail.padding
            implicitHeight: detailCard.implicitHeight
            contentHeight: detailCard.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            MealDetail {
                id: detailCard
                objectName: "mealDetailCard"
                width: detail.width - 2 * detail.padding
                value: root.openMeal
            }
        }
    }
}
