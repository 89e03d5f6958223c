import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

// The household cards beside the house: "To look after" (the home jobs due first with Done, or
// the region's jobs with Follow) and, when parcels are on their way, "Coming to the door".
// `cards` is the HouseholdCards model; a card without its source is left out.
RowLayout {
    id: root

    property var cards: null
    readonly property bool hasUpkeep: cards ? cards.hasUpkeep : false
    readonly property bool hasParcels: cards ? cards.parcels.length > 0 : false

    readonly property bool any: hasUpkeep || hasParcels

    objectName: "householdCards"
    visible: any
    spacing: 16

    component CardTitle: Text {
        textFormat: Text.PlainText
        bottomPadding: 8
        font.pixelSize: 16; font.weight: Font.DemiBold; color: HomeLook.ink
    }
    component Hairline: Rectangle {
        anchors.top: parent.top; anchors.left: parent.left; anchors.right: parent.right
        height: 1; color: Graphite.hairline
    }

    GlassCard {
        objectName: "lookAfterCard"
        visible: root.hasUpkeep
        radius: 22
        // The two cards share the row's width evenly, whatever their lines would take.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
        implicitHeight: upkeepColumn.implicitHeight + 40
        ColumnLayout {
            id: upkeepColumn
            anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
            anchors.leftMargin: 24; anchors.rightMargin: 24; anchors.topMargin: 20
            spacing: 0
            CardTitle { text: "To look after" }
            Repeater {
                model: root.cards ? root.cards.upkeepRows : []
                delegate: Item {
                    id: job
                    required property var modelData
                    objectName: "upkeep:" + modelData.title
                    Layout.fillWidth: true
                    implicitHeight: jobLine.implicitHeight + 24
                    Hairline {}
                    HoverHandler { id: jobHover }
                    ToolTip.visible: jobHover.hovered && !job.modelData.item
                    ToolTip.text: "Mivel starts counting from today and reminds you when it's due"
                    RowLayout {
                        id: jobLine
                        anchors.left: parent.left; anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            SizedText {
                                objectName: "jobTitle"
                                Layout.fillWidth: true
                                text: job.modelData.title; elide: Text.ElideRight; maximumLineCount: 1
                                size: 14.5; font.weight: Font.DemiBold; color: HomeLook.ink
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "dueText"
                                Layout.fillWidth: true
                                text: job.modelData.due; elide: Text.ElideRight; maximumLineCount: 1
                                font.pixelSize: 12
                                color: job.modelData.colour
                                CutTip {}
                            }
                        }
                        GraphiteButton {
                            prominent: false
                            text: job.modelData.item ? "Done" : "Follow"
                            Accessible.name: text + " " + job.modelData.title
                            onClicked: job.modelData.item ? root.cards.done(job.modelData.id) : root.cards.follow(job.modelData.id)
                        }
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: root.cards !== null && root.cards.upkeepMore.length > 0
                topPadding: 8
                text: root.cards ? root.cards.upkeepMore : ""
                font.pixelSize: 12; color: HomeLook.grey
            }
            Text {
                textFormat: Text.PlainText
                objectName: "upkeepProblem"
                visible: root.cards !== null && root.cards.problem.length > 0
                Layout.fillWidth: true
                topPadding: 8
                text: root.cards ? root.cards.problem : ""
                wrapMode: Text.Wrap
                font.pixelSize: 12; color: HomeLook.problem
            }
        }
    }

    GlassCard {
        objectName: "comingToDoorCard"
        visible: root.hasParcels
        radius: 22
        // The two cards share the row's width evenly, whatever their lines would take.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
        implicitHeight: parcelColumn.implicitHeight + 40
        ColumnLayout {
            id: parcelColumn
            anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
            anchors.leftMargin: 24; anchors.rightMargin: 24; anchors.topMargin: 20
            spacing: 0
            CardTitle { text: "Coming to the door" }
            Repeater {
                model: root.cards ? root.cards.parcels : []
                delegate: Item {
                    id: parcel
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: parcelLine.implicitHeight + 24
                    Hairline {}
                    ColumnLayout {
                        id: parcelLine
                        anchors.left: parent.left; anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            SizedText {
                                Layout.fillWidth: true
                                text: parcel.modelData.merchant; elide: Text.ElideRight; maximumLineCount: 1
                                size: 14.5; font.weight: Font.DemiBold; color: HomeLook.ink
                            }
                            SizedText {
                                text: parcel.modelData.status; maximumLineCount: 1
                                size: 12.5; font.weight: Font.DemiBold
                                color: parcel.modelData.today ? HomeLook.orange : HomeLook.grey
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: 3
                            Accessible.ignored: true
                            Rectangle { anchors.fill: parent; radius: 1.5; color: HomeLook.parcelTrack }
                            Rectangle {
                                width: parent.width * parcel.modelData.progress; height: parent.height
                                radius: 1.5; color: HomeLook.fill
                            }
                        }
                    }
                }
            }
        }
    }
}
