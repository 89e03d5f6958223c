import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// This month's spending per category against its budget: the user's own or the usual of the
// three months before. A row opens its editor below it, clicked or with Return or Space once Tab
// has reached it; a screen reader hears a row as a button with its spending and budget.
LifeCard {
    id: root

    required property LifeBento bento
    property string editing: "" // the category whose editor is open
    // What is typed in the open editor. New figures (a payment landing, a new day) rebuild the
    // rows and the editor with them; the new editor starts from this, not from the budget.
    property var draft: undefined
    onEditingChanged: draft = undefined
    readonly property var view: bento.budgets

    Accessible.role: Accessible.Grouping
    Accessible.name: "Budgets for " + (root.view.month || "this month")

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: title.implicitHeight + 8
            WhiteTitle {
                id: title
                text: "Budgets"
                Accessible.ignored: true // in the card's own name
            }
            SizedText {
                objectName: "month"
                Accessible.ignored: true
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                text: root.view.month || ""
                size: 13.5
                color: LifeLook.whiteAt(0.4)
            }
        }

        SizedText {
            objectName: "noBudgets"
            visible: root.view.empty === true
            width: parent.width
            text: "Budgets show once there's a month of payments"
            size: 13.5
            color: LifeLook.whiteAt(0.4)
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Repeater {
            objectName: "rows"
            model: root.view.rows || []
            Item {
                id: row
                required property var modelData
                readonly property Popup popup: editor
                objectName: "row_" + modelData.category
                width: parent.width
                height: 56
                // Opened from the keyboard or a screen reader: the keyboard comes back to the row
                // when the editor closes.
                property bool keyed: false
                function openFromKeys() {
                    keyed = true
                    root.editing = row.modelData.category
                }
                activeFocusOnTab: true
                Keys.onReturnPressed: openFromKeys()
                Keys.onEnterPressed: openFromKeys()
                Keys.onSpacePressed: openFromKeys()

                Rectangle {
                    objectName: "focusRing"
                    visible: row.activeFocus
                    x: -6
                    width: parent.width + 12
                    height: parent.height
                    radius: 12
                    color: "transparent"
                    border.width: 1.5
                    border.color: LifeLook.whiteAt(0.35)
                }

                Rectangle {
                    id: well
                    y: 8
                    width: 40
                    height: 40
                    radius: 12
                    color: LifeLook.at(row.modelData.colour, 0.10)
                    Symbol {
                        anchors.centerIn: parent
                        name: row.modelData.symbol
                        size: 15
                        color: row.modelData.colour
                    }
                }

                Column {
                    x: 54
                    anchors.verticalCenter: well.verticalCenter
                    width: parent.width - 54
                    spacing: 9
                    Item {
                        width: parent.width
                        height: titleText.implicitHeight
                        Text {
                            id: titleText
                            Accessible.ignored: true // in the row's name
                            width: parent.width - amounts.implicitWidth - 6
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            color: LifeLook.ink
                            elide: Text.ElideRight
                        }
                        Row {
                            id: amounts
                            anchors.right: parent.right
                            Text {
                                id: spentText
                                Accessible.ignored: true // in the row's name
                                objectName: "spent"
                                text: row.modelData.spent
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                font.family: "DejaVu Sans"
                                color: row.modelData.over ? LifeLook.peach : LifeLook.ink
                            }
                            SizedText {
                                objectName: "budget"
                                Accessible.ignored: true // in the row's name
                                y: spentText.baselineOffset - baselineOffset
                                text: row.modelData.budget
                                size: 12.5
                                font.family: "DejaVu Sans"
                                color: LifeLook.whiteAt(0.4)
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        height: 3
                        Rectangle {
                            anchors.fill: parent
                            radius: 1.5
                            color: LifeLook.whiteAt(0.08)
                        }
                        Rectangle {
                            objectName: "fill"
                            width: parent.width * row.modelData.fill
                            height: 3
                            radius: 1.5
                            color: row.modelData.colour
                        }
                    }
                }

                MouseArea {
                    id: rowArea
                    objectName: "rowArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.editing = row.modelData.category
                }
                PlainToolTip {
                    visible: rowArea.containsMouse && !editor.visible
                    text: row.modelData.tooltip
                }
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.spoken
                Accessible.description: row.modelData.tooltip
                Accessible.onPressAction: row.openFromKeys()

                Popup {
                    id: editor
                    objectName: "editorPopup"
                    y: row.height
                    // Pushed back inside the window when the row is near its edge.
                    margins: 8
                    padding: 0
                    focus: true
                    visible: root.editing === row.modelData.category
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    onClosed: {
                        if (root.editing === row.modelData.category)
                            root.editing = ""
                        if (row.keyed) {
                            row.keyed = false
                            row.forceActiveFocus()
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: Graphite.raised
                        border.width: 1
                        border.color: Graphite.edge
                    }
                    contentItem: Loader {
                        focus: true
                        active: editor.visible
                        sourceComponent: BudgetEditor {
                            objectName: "budgetEditor"
                            bento: root.bento
                            category: row.modelData.category
                            title: row.modelData.editorTitle
                            currency: root.view.currency
                            budget: row.modelData.amount
                            own: row.modelData.own
                            draft: root.draft
                            onTyped: text => root.draft = text
                            onDone: root.editing = ""
                        }
                    }
                }
            }
        }
    }
}
