import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// One row of a list card: its icon, title and subtitle, a short trailing text and, when the row
// links somewhere, an "Open" button. A double click opens the link too.
Rectangle {
    id: root

    property var row: ({})
    readonly property bool hovering: hover.hovered
    readonly property var icon: row && row.icon ? row.icon : ({})
    readonly property string link: row && row.open ? row.open : ""

    implicitHeight: content.implicitHeight + 12
    radius: 10
    // Only a row that opens something lights up under the pointer; the others don't look clickable.
    color: hovering && link.length > 0 ? Theme.hoverFill : Theme.softFill

    // Under the row's controls: a double click anywhere else on the row opens its link.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onDoubleClicked: if (root.link.length > 0) Links.open(root.link)
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        Item {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26

            Rectangle {
                id: symbolIcon
                objectName: "symbolIcon"
                anchors.fill: parent
                visible: root.icon.kind === "symbol"
                radius: 7
                readonly property color tint: Graphite.fromHex(root.icon.tint || "")
                // The platform's automatic gradient: a touch lighter at the top.
                gradient: Gradient {
                    GradientStop { position: 0; color: Graphite.blend(symbolIcon.tint, Theme.glassLightAt(1), 0.15) }
                    GradientStop { position: 1; color: symbolIcon.tint }
                }
                Symbol {
                    anchors.centerIn: parent
                    name: root.icon.name || ""
                    size: 12
                    font.weight: Font.DemiBold
                    color: Theme.onAccent
                }
            }
            AppIcon {
                anchors.fill: parent
                visible: root.icon.kind === "app"
                desktopId: root.icon.kind === "app" ? (root.icon.desktopId || "") : ""
                size: 26
            }
            FileIcon {
                anchors.fill: parent
                visible: root.icon.kind === "file"
                url: root.icon.kind === "file" && root.icon.path ? "file://" + root.icon.path : ""
                size: 26
            }
        }

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Text {
                objectName: "title"
                width: parent.width
                text: root.row.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                CutTip {}
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            SizedText {
                objectName: "subtitle"
                width: parent.width
                visible: text.length > 0
                text: root.row.subtitle || ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                size: 11.5
                font.weight: Font.Medium
                color: Theme.ink
            }
        }

        Item { Layout.minimumWidth: 6; Layout.preferredWidth: 6 }

        Text {
            objectName: "trailing"
            visible: text.length > 0
            text: root.row.trailing || ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ink
        }

        IconButton {
            objectName: "openButton"
            visible: root.link.length > 0
            symbol: "arrow.up.forward.app"
            help: qsTr("Open")
            size: 11.5
            opacity: root.hovering ? 1 : 0.45
            onClicked: Links.open(root.link)
        }
    }

    HoverHandler { id: hover }

    Accessible.role: Accessible.ListItem
    Accessible.name: root.row.subtitle ? (root.row.title || "") + ", " + root.row.subtitle : (root.row.title || "")
}
