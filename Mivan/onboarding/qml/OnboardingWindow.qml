import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mivel.Ui
import Mivel.Onboarding

// The first-run window: the hero on top, the step's page, and the bottom bar with the way back
// (or "Skip for now"), the progress dots and the primary button. Every text and choice comes
// from the model (`flow`); the two ways out go to the controller.
Window {
    id: root

    required property QtObject flow
    required property QtObject controller
    readonly property var colours: flow.colours

    title: "Welcome to Mivel"
    width: 820
    height: 720
    minimumWidth: 820
    maximumWidth: 820
    minimumHeight: 720
    maximumHeight: 720
    color: colours.backgroundOuter

    function primary() {
        if (!flow.primaryEnabled)
            return
        if (flow.lastStep)
            controller.finish()
        else
            flow.go(1)
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: root.primary()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: root.colours.backgroundInner }
            GradientStop { position: 0.55; color: root.colours.backgroundMiddle }
            GradientStop { position: 1.0; color: root.colours.backgroundOuter }
        }
    }

    Column {
        anchors.fill: parent

        Hero {
            id: hero
            objectName: "hero"
            width: parent.width
            // The step's height, less what a page with more to show than the room under it
            // needs (a page says so by its `neededHeight`), so that all of it is in sight.
            readonly property real pageNeeds: pages.currentItem && pages.currentItem.neededHeight !== undefined
                                              ? pages.currentItem.neededHeight : 0
            height: Math.floor(Math.max(120, Math.min(root.flow.heroHeight,
                                                      root.height - bottomBar.height - pageNeeds)))
            flow: root.flow
            Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
        }

        Item {
            id: pageArea
            width: parent.width
            height: parent.height - hero.height - bottomBar.height
            // Clipped here, not at the pages' margins: a chosen tile grows past its column.
            clip: true

            StackView {
                id: pages
                objectName: "pages"
                anchors.fill: parent
                anchors.leftMargin: 56
                anchors.rightMargin: 56
                // A page turns in about its leading edge from 28 degrees and 84 points aside, and
                // the page before turns out the other way; going back, the other way round.
                readonly property real turn: root.flow.forward ? 28 : -28
                property CardFlip entering: null
                property CardFlip leaving: null
                replaceEnter: Transition {
                    ParallelAnimation {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 380; easing.type: Easing.OutCubic }
                        NumberAnimation { target: pages.entering; property: "angle"; to: 0; duration: 420; easing.type: Easing.OutCubic }
                    }
                }
                replaceExit: Transition {
                    ParallelAnimation {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300 }
                        NumberAnimation { target: pages.leaving; property: "angle"; from: 0; to: -pages.turn; duration: 320; easing.type: Easing.InCubic }
                    }
                }
            }
        }

        Item {
            id: bottomBar
            width: parent.width
            // Grows by the line that says the answers couldn't be saved; the page and the hero
            // above give it the room.
            height: 44 + 30 + (saveError.visible ? saveError.height + 12 : 0)

            // Plain text: the reason holds a folder's name.
            Text {
                id: saveError
                objectName: "saveError"
                visible: text.length > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                textFormat: Text.PlainText
                text: root.controller.saveError
                wrapMode: Text.Wrap
                color: root.colours.problem
                font.pixelSize: 13
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 44
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                anchors.bottomMargin: 30

                AbstractButton {
                    id: skipButton
                    objectName: "skip"
                    visible: root.flow.index === 0
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Skip for now"
                    Accessible.name: text
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: skipButton.text
                        color: Graphite.withOpacity(root.colours.text, skipButton.hovered ? 0.7 : 0.45)
                        font.pixelSize: 14
                    }
                    onClicked: root.controller.skip()
                }

                AbstractButton {
                    id: backButton
                    objectName: "back"
                    visible: root.flow.index > 0
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    text: "Back"
                    Accessible.name: text
                    background: Rectangle {
                        radius: 20
                        color: Graphite.withOpacity(root.colours.text, backButton.hovered ? 0.14 : 0.08)
                    }
                    contentItem: Symbol {
                        name: "chevron.left"
                        size: 14
                        color: root.colours.text
                    }
                    onClicked: root.flow.go(-1)
                }

                Row {
                    id: dots
                    objectName: "dots"
                    anchors.centerIn: parent
                    spacing: 6
                    Repeater {
                        model: root.flow.stepCount
                        Rectangle {
                            required property int index
                            readonly property bool current: index === root.flow.index
                            width: current ? 24 : 7
                            height: 7
                            radius: 3.5
                            color: Graphite.withOpacity(root.colours.text, index < root.flow.index ? 0.5 : 0.15)
                            Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                visible: parent.current
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: root.colours.dotStart }
                                    GradientStop { position: 1; color: root.colours.dotEnd }
                                }
                            }
                        }
                    }
                }

                AbstractButton {
                    id: primaryButton
                    objectName: "primary"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 44
                    enabled: root.flow.primaryEnabled
                    opacity: enabled ? 1 : 0.45
                    text: root.flow.primaryTitle
                    Accessible.name: text
                    leftPadding: 22
                    rightPadding: 22
                    background: Rectangle {
                        radius: 22
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: root.colours.accentStart }
                            GradientStop { position: 1; color: root.colours.accentEnd }
                        }
                    }
                    contentItem: Row {
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: primaryButton.text
                            color: root.colours.text
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.right"
                            size: 15
                            color: root.colours.text
                        }
                    }
                    onClicked: root.primary()
                    // The second click of a double click is taken as the double click it is,
                    // not as a click on the next page's button: a double click turns one page.
                    onDoubleClicked: {}
                }
            }
        }
    }

    // The page of each step: a file of this module, given the model.
    function pageUrl(step) {
        const files = {
            "welcome": "WelcomePage.qml", "job": "JobPage.qml", "day": "DayPage.qml", "areas": "AreasPage.qml",
            "style": "StylePage.qml", "training": "TrainingPage.qml", "activities": "ActivitiesPage.qml",
            "timing": "TimingPage.qml", "connect": "ConnectPage.qml", "ready": "ReadyPage.qml"
        }
        return Qt.resolvedUrl(files[step])
    }

    property string shownStep: ""

    Component {
        id: flipMaker
        CardFlip {}
    }

    function showStep() {
        const step = flow.step
        if (step === shownStep)
            return
        shownStep = step
        if (pages.depth === 0) {
            const first = pages.push(pageUrl(step), { flow: flow }, StackView.Immediate)
            pages.entering = flipMaker.createObject(first, { page: first })
            return
        }
        // The turn before the last is over (its page is gone): let it go.
        if (pages.leaving && pages.leaving.page === null)
            pages.leaving.destroy()
        pages.leaving = pages.entering
        pages.entering = flipMaker.createObject(pages, { angle: pages.turn })
        const made = pages.replace(pages.currentItem, pageUrl(step), { flow: flow })
        if (made)
            pages.entering.page = made
    }

    Component.onCompleted: showStep()

    Connections {
        target: root.flow
        function onPositionChanged() { root.showStep() }
        function onStepsChanged() { root.showStep() }
    }

    // Opening again starts from the welcome step, with no page turn.
    onVisibleChanged: if (visible) showStep()
}
