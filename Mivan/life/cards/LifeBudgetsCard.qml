import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// This month's spending per category against its budget: the user's own or the usual of the
// three months before. A row opens its editor below it.
LifeCard {
    id: root

    required property LifeBento bento
    property string editing: "" // the category whose editor is open
    readonly property var view: bento.budgets

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: title.implicitHeight + 8
            WhiteTitle {
                id: title
                text: "Budgets"
            }
            Text {
                objectName: "month"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                text: root.view.month || ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: LifeLook.whiteAt(0.4)
            }
        }

        Text {
            objectName: "noBudgets"
            visible: root.view.empty === true
            width: parent.width
            text: "Budgets show once there's a month of payments"
            textFormat: Text.PlainText
            font.pixelSize: 14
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
                                objectName: "spent"
                                text: row.modelData.spent
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                font.family: "DejaVu Sans"
                                color: row.modelData.over ? LifeLook.peach : LifeLook.ink
                            }
                            Text {
                                objectName: "budget"
                                y: spentText.baselineOffset - baselineOffset
                                text: row.modelData.budget
                                textFormat: Text.PlainText
                                font.pixelSize: 13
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
                ToolTip.visible: rowArea.containsMouse && !editor.visible
                ToolTip.text: row.modelData.tooltip
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.title + " " + row.modelData.spent + row.modelData.budget
                Accessible.description: row.modelData.tooltip
                Accessible.onPressAction: root.editing = row.modelData.category

                Popup {
                    id: editor
                    objectName: "editorPopup"
                    y: row.height
                    padding: 0
                    visible: root.editing === row.modelData.category
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    onClosed: if (root.editing === row.modelData.category) root.editing = ""
                    background: Rectangle {
                        radius: 10
                        color: Graphite.raised
                        border.width: 1
                        border.color: Graphite.edge
                    }
                    contentItem: Loader {
                        active: editor.visible
                        sourceComponent: BudgetEditor {
                            objectName: "budgetEditor"
                            bento: root.bento
                            category: row.modelData.category
                            title: row.modelData.editorTitle
                            currency: root.view.currency
                            budget: row.modelData.amount
                            own: row.modelData.own
                            onDone: root.editing = ""
                        }
                    }
                }
            }
        }
    }
}
