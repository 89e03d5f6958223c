import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Food
import Mivel.Health

// One of today's meals in the food section's row: its photo (or its kind's symbol), title, and
// kind with its energy and protein. It lifts a little under the pointer; a click opens the meal's
// card (`opened`), which shows what it holds and edits or removes it; its context menu offers the
// same and a direct removal (`removed`), which the page's notice can undo. Every text is plain.
Item {
    id: root

    property var meal: ({}) // {id, title, detail, card}
    signal opened(var tile)
    signal removed(string id)

    readonly property MealCardModel card: MealCardModel { value: root.meal.card || null }

    // The tile's help; a title or detail cut short is said in full above it.
    readonly property string help: titleText.truncated || detailText.truncated
                                   ? (meal.title || "") + "\n" + (meal.detail || "") + "\nSee what's in it"
                                   : "See what's in it"

    objectName: "mealTile_" + (meal.id || "")
    implicitWidth: 150 + 24
    implicitHeight: tile.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: (meal.title || "") + ", " + (meal.detail || "")

    // The lift under the pointer: a black shadow at 25 %, radius 14, 8 down, coming with the
    // scale. The shadow needs a real renderer; the software one leaves it out.
    property real lift: hover.hovered ? 1 : 0
    Behavior on lift {
        enabled: !Design.still && !Appearance.reduceMotion
        NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
    }
    Item {
        objectName: "mealShadow"
        width: tile.width
        height: tile.height
        scale: tile.scale
        visible: root.lift > 0 && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        opacity: Math.min(1, Math.max(0, root.lift))
        layer.enabled: visible
        layer.effect: DropShadowEffect {
            color: Theme.shadowAt(0.25)
            radius: 14
            samples: 29
            horizontalOffset: 0
            verticalOffset: 8
            transparentBorder: true
        }
        // Only the shadow shows: the shape itself is the page's own dark, under the glass.
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: HealthKit.backdropBase(true)
        }
    }

    HealthCard {
        id: tile
        width: root.width
        implicitHeight: column.implicitHeight + 2 * padding
        dark: true
        radius: 20
        padding: 12
        scale: hover.hovered ? 1.03 : 1
        Behavior on scale {
            enabled: !Design.still && !Appearance.reduceMotion
            NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
        }
        ColumnLayout {
            id: column
            width: 150
            spacing: 8
            MealPhoto {
                objectName: "mealPhoto"
                size: 150
                source: root.card.photo
                symbol: root.card.symbol
            }
            Text {
                id: titleText
                objectName: "mealTitle"
                Layout.preferredWidth: 150
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.meal.title || ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: HealthKit.text
            }
            SizedText {
                id: detailText
                objectName: "mealDetail"
                tipWhenCut: false // the tile's help names it
                Layout.preferredWidth: 150
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.meal.detail || ""
                size: 11.5
                color: HealthKit.secondaryText
            }
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.opened(root)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Keys.onReturnPressed: root.opened(root)
    Keys.onSpacePressed: root.opened(root)
    activeFocusOnTab: true

    // A meal's title and foods come from outside: drawn as plain text.
    PlainToolTip {
        visible: hover.hovered && !menu.visible
        delay: 600
        text: root.help
    }

    Menu {
        id: menu
        objectName: "mealMenu"
        MenuItem {
            objectName: "mealMenuOpen"
            text: "Open"
            onTriggered: root.opened(root)
        }
        MenuItem {
            objectName: "mealMenuRemove"
            text: "Remove"
            onTriggered: root.removed(root.meal.id)
        }
    }
}
