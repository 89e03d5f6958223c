import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui

// One recent saved chat in the empty drawer: its title on one line and when it was last updated.
RowHover {
    id: root

    property string title
    property string when
    signal chosen()

    implicitHeight: button.implicitHeight

    T.AbstractButton {
        id: button
        width: root.width
        implicitHeight: row.implicitHeight + 14
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.chosen()
        Accessible.role: Accessible.Button
        Accessible.name: root.title

        contentItem: Item {}
        background: Item {}

        RowLayout {
            id: row
            y: 7
            width: parent.width
            spacing: 10
            SizedText {
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                size: 13.5
                color: Graphite.textSecondary
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: root.when
                font.pixelSize: 12
                color: Graphite.textFaint
                Layout.leftMargin: 8
            }
        }
    }
}
