import QtQuick
import Mivel.Ui
import Mivel.Work

// One item waiting for a decision: its picture (a person's initial, an agent's icon, a pull
// request's mark or the kind's tile), its title and reason, and its age; under the pointer (or
// with the keyboard in it) its buttons take the age's place: Done, its action and the item menu.
Item {
    id: decision

    property var row: ({})
    property var work: null
    signal asking(var plan)
    readonly property bool open: hover.hovered || activeFocus || buttons.activeFocus

    objectName: "decisionRow"
    // Tab reaches the row, which then offers its buttons to the next Tab.
    activeFocusOnTab: true
    height: Math.max(texts.implicitHeight, 32) + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: (row.title || "") + ", " + (row.reason || "")

    component Words: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        CutTip {}
    }

    HoverHandler { id: hover }
    // The hover: a rounded shape reaching 12 beyond the row on either side, so the row's top line
    // ends within it rather than over its corners.
    Rectangle {
        objectName: "rowHover"
        x: -12
        width: parent.width + 24
        height: parent.height
        radius: 10
        color: Theme.alpha(Graphite.white, decision.open ? 0.04 : 0)
        Behavior on color { enabled: !Design.still && !Appearance.reduceMotion; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Rectangle { width: parent.width; height: 1; color: Theme.alpha(Graphite.white, 0.06) }

    Item {
        id: glyph
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 32; height: 32
        WorkInitial {
            objectName: "rowInitial"
            visible: decision.row.initial !== undefined && decision.row.initial.length > 0
            anchors.centerIn: parent
            size: 32
            letter: decision.row.initial || ""; tint: decision.row.initialTint || Graphite.accentSoft.toString(); personName: decision.row.person || ""
        }
        AgentIcon {
            objectName: "rowAgentIcon"
            visible: !(decision.row.initial && decision.row.initial.length > 0) && (decision.row.agentKind || "").length > 0
            anchors.centerIn: parent
            kind: decision.row.agentKind || ""
            state: decision.row.agentState || "idle"
            size: 26
        }
        WorkKindIcon {
            objectName: "rowKindIcon"
            visible: !(decision.row.initial && decision.row.initial.length > 0) && !((decision.row.agentKind || "").length > 0)
            anchors.centerIn: parent
            size: 32
            symbol: decision.row.symbol || ""; tint: decision.row.symbolTint || Graphite.accentSoft.toString(); kindName: decision.row.kind || ""
        }
    }

    Column {
        id: texts
        x: 44
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, decision.width - 44 - 8 - Math.max(64, buttons.implicitWidth))
        spacing: 2
        Words { objectName: "rowTitle"; width: parent.width; elide: Text.ElideRight; text: decision.row.title || ""; color: Graphite.text; font.pixelSize: 14; font.weight: Font.DemiBold }
        Words { objectName: "rowReason"; width: parent.width; elide: Text.ElideRight; text: decision.row.reason || ""; color: Graphite.textMuted; font.pixelSize: 12 }
    }

    Words {
        objectName: "rowAge"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        opacity: decision.open ? 0 : 1
        text: decision.row.age || ""
        color: decision.row.hot ? Graphite.warn : Graphite.textMuted
        font.pixelSize: 12
        Behavior on opacity { enabled: !Design.still && !Appearance.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    // A focus scope, so that the row stays open while the keyboard is on one of its buttons.
    FocusScope {
        id: buttons
        objectName: "rowButtons"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: buttonRow.implicitWidth
        implicitHeight: buttonRow.implicitHeight
        width: implicitWidth
        height: implicitHeight
        opacity: decision.open ? 1 : 0
        enabled: decision.open
        Behavior on opacity { enabled: !Design.still && !Appearance.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Row {
            id: buttonRow
            spacing: 4
            GraphiteButton {
                objectName: "rowDone"
                visible: decision.row.canFinish === true
                controlSize: Graphite.Small
                text: "Done"
                Accessible.name: "Done: " + (decision.row.title || "")
                onClicked: decision.work.done(decision.row.id)
            }
            GraphiteButton {
                objectName: "rowAction"
                controlSize: Graphite.Small
                text: decision.row.action || ""
                Accessible.name: (decision.row.action || "") + ": " + (decision.row.title || "")
                onClicked: decision.work.act(decision.row.id)
            }
            WorkItemMenu {
                work: decision.work
                row: decision.row
                anchors.verticalCenter: parent.verticalCenter
                onAsking: plan => decision.asking(plan)
            }
        }
    }
}
