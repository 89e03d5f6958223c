import QtQuick
import Mivel.Ui
import Mivel.SideChat

// A small stand-in for the dashboard window: a top bar, a page, and the side chat laid over
// them as the dashboard lays it. Drawn still, so pictures are the same on every run.
Rectangle {
    id: host
    width: 1000
    height: 760
    color: "#101012"
    Design.still: true

    property QtObject side
    property string section: "mac"

    Rectangle {
        id: topBar
        width: parent.width
        height: 52
        color: "#18181B"
        Text {
            x: 80
            anchors.verticalCenter: parent.verticalCenter
            text: "Mac"
            color: "#F4F4F5"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    Item {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        anchors.topMargin: 52

        // A page: a few light cards, so the scrim's dimming shows.
        Grid {
            x: 80
            y: 30
            columns: 3
            spacing: 18
            Repeater {
                model: 6
                Rectangle {
                    objectName: "card" + index
                    width: 270
                    height: 180
                    radius: 18
                    color: "#E4E4E7"
                }
            }
        }
    }

    SideChatScrim {
        anchors.fill: pages
        side: host.side
    }
    SideChatLayer {
        id: layer
        objectName: "layer"
        anchors.fill: parent
        anchors.topMargin: 52
        section: host.section
        side: host.side
    }
    SideChatKeys {
        side: host.side
    }
}
