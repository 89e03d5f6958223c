import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The first step: who the assistant is, and the user's name.
Column {
    id: page
    required property QtObject flow
    spacing: 26
    topPadding: 6

    PageHeader {
        flow: page.flow
        title: "Hi, I\u2019m Mivel."
        subtitle: page.flow.welcomeText
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "What should I call you?"
            color: Graphite.withOpacity(page.flow.colours.text, 0.6)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        TextField {
            id: nameField
            objectName: "name"
            width: 340
            horizontalAlignment: TextInput.AlignHCenter
            topPadding: 14
            bottomPadding: 14
            font.pixelSize: 26
            font.weight: Font.DemiBold
            color: page.flow.colours.text
            placeholderText: "Your first name"
            placeholderTextColor: Graphite.withOpacity(page.flow.colours.text, 0.3)
            Accessible.name: "What should I call you?"
            text: page.flow.name
            onTextEdited: page.flow.name = text
            focus: true
            background: Rectangle {
                radius: 18
                color: Graphite.withOpacity(page.flow.colours.text, 0.06)
                layer.enabled: Appearance.effects
                layer.effect: DropShadowEffect { color: Graphite.withOpacity(page.flow.colours.shadow, 0.35); radius: 20; samples: 41 }
                GradientEdge {
                    objectName: "nameEdge"
                    anchors.fill: parent
                    radius: 18
                    edgeWidth: 1.2
                    start: Qt.point(0, height / 2)
                    end: Qt.point(width, height / 2)
                    from: Graphite.withOpacity(page.flow.colours.dotStart, 0.4)
                    to: Graphite.withOpacity(page.flow.colours.dotEnd, 0.4)
                }
            }
            Component.onCompleted: forceActiveFocus()
        }
    }

    // Coming from another computer: the backup's restore window takes over from here.
    AbstractButton {
        id: restoreButton
        objectName: "restoreBackup"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: page.flow.canRestore
        padding: 6
        hoverEnabled: true
        Accessible.name: "Coming from another computer? Restore a backup"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Pick your Mivel backup and enter its password \u2014 everything comes back"
        contentItem: Row {
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.counterclockwise"
                size: 13
                color: Graphite.withOpacity(page.flow.colours.text, 0.65)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Coming from another computer? Restore a backup"
                color: Graphite.withOpacity(page.flow.colours.text, restoreButton.hovered ? 0.9 : 0.65)
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }
        background: Item {}
        onClicked: page.flow.restoreBackup()
    }
}
