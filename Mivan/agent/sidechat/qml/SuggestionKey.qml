import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// A suggested question as a wide key; an arrow shows at its trailing end under the pointer.
T.AbstractButton {
    id: root

    readonly property bool hover: hovered

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    implicitWidth: leftPadding + rightPadding + question.implicitWidth + 16 + arrow.implicitWidth
    implicitHeight: topPadding + bottomPadding + Math.max(question.implicitHeight, arrow.implicitHeight)

    contentItem: Item {
        implicitHeight: Math.max(question.implicitHeight, arrow.implicitHeight)
        SizedText {
            id: question
            width: parent.width - arrow.width - 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            size: 13.5
            color: Graphite.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Symbol {
            id: arrow
            objectName: "arrow"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.right"
            size: 11
            font.weight: Font.Medium
            color: Graphite.textMuted
            opacity: root.hover ? 1 : 0
            Behavior on opacity {
                enabled: !root.Design.still
                NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
            }
        }
    }

    background: Rectangle {
        radius: 10
        color: Theme.glassLightAt(root.hover ? 0.08 : 0.04)
        Behavior on color {
            enabled: !root.Design.still
            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.text
}
