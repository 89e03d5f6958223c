// The settings window: a row of tabs on top, the chosen tab's page below. Every page is made
// with the window and kept; switching tabs only shows another one. It draws the models it is
// given and does nothing else.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Mivel.Ui

ApplicationWindow {
    id: window

    // [{id, title, symbol, page?, properties?}] in toolbar order (SettingsWindow).
    property var tabs: []
    // The window's own page models by name (SettingsWindow::PageModels).
    property var models: ({})
    property int currentIndex: 0

    // Wide enough for every tab's button (84 and 4 apart) in one row.
    readonly property int fittingWidth: Math.max(1000, tabs.length * 88 + 24)
    width: fittingWidth
    height: 640
    minimumWidth: fittingWidth
    maximumWidth: fittingWidth
    minimumHeight: 640
    maximumHeight: 640
    title: (tabs.length > 0 && currentIndex < tabs.length ? tabs[currentIndex].title : "Settings") + " \u2014 Mivel"
    color: Theme.windowFill
    // Labels and controls of every page, hosted ones too, follow the theme.
    palette.windowText: Theme.primary
    palette.text: Theme.primary
    palette.placeholderText: Theme.secondary
    palette.window: Theme.windowFill
    // Switches, buttons, lists and fields draw with the theme too, so none stays light in dark mode.
    palette.base: Theme.groupFill
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.highlight: Theme.violet
    // Lists mark their chosen row (Qt's own file chooser, where the desktop runs no portal) with a
    // little of the highlight over their light fill: that fill follows the theme, and the row's
    // text keeps the text colour, so it reads in both looks.
    palette.light: Theme.groupFill
    palette.highlightedText: Theme.primary
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowMinimizeButtonHint

    // Each time the window comes on screen, the sections that follow outside state read it again.
    onVisibleChanged: if (visible) window.shown()
    signal shown()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            id: toolbar
            objectName: "tabBar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 8
            spacing: 4
            Accessible.role: Accessible.PageTabList

            Repeater {
                model: window.tabs
                delegate: Rectangle {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool chosen: window.currentIndex === index
                    objectName: "tab_" + modelData.id
                    width: 84
                    height: 52
                    radius: 8
                    color: chosen ? Theme.chipFill : (hover.hovered ? Theme.hoverFill : "transparent")
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: window.currentIndex = index

                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Symbol {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tabButton.modelData.symbol
                            size: 20
                            color: tabButton.chosen ? Theme.violet : Theme.ink
                        }
                        Label {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.modelData.title
                            font.pixelSize: 11
                            color: tabButton.chosen ? Theme.violet : Theme.ink
                        }
                    }
                    HoverHandler { id: hover }
                    TapHandler { onTapped: window.currentIndex = tabButton.index }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outline
        }

        StackLayout {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: window.currentIndex

            Repeater {
                model: window.tabs
                delegate: Loader {
                    id: page
                    required property var modelData
                    required property int index
                    objectName: "page_" + modelData.id
                    // Made with the window, every one of them: each page loads its state once.
                    active: true
                    Component.onCompleted: {
                        const props = { models: window.models, window: window }
                        if (modelData.page)
                            setSource("HostedPage.qml", { models: window.models, window: window,
                                                         hosted: modelData.page,
                                                         hostedProperties: modelData.properties || {},
                                                         areaSections: modelData.sections || [] })
                        else if (modelData.id === "general")
                            setSource("GeneralPage.qml", props)
                        else if (modelData.id === "ai")
                            setSource("AiPage.qml", Object.assign(props, {
                                areaSections: modelData.sections || [] }))
                        else if (modelData.id === "memory")
                            setSource("MemoryPage.qml", props)
                        else if (modelData.id === "suggestions")
                            setSource("SuggestionsPage.qml", Object.assign(props, {
                                areaSections: modelData.sections || [] }))
                    }
                }
            }
        }
    }
}
