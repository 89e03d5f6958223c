import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Agent
import Mivel.Panel

// One item of an answer, drawn by the view made for its kind: streamed text, a tool's row, a
// file card, a confirmation, a finished change, a result card, the needs-web card, an archived
// note or an error. It adds no frame of its own, except the faint panel of promises and trips.
// The cards of areas above the agent (memory hits, timelines, the brief, meals, promises, trips)
// are drawn by the view their area registered (CardViews), given the chat and the item's value;
// while none is registered, by their one-line summary.
Loader {
    id: root

    required property PanelContext context
    property string itemKind
    property string itemIdentity
    property QtObject itemState
    property var itemValue: ({})

    readonly property var chat: context.chat

    // The registered view of this item's card, ready to make; null for the other kinds, while
    // none is registered, or when it can't be loaded (the summary stands in).
    readonly property Component registeredView: {
        if (["memoryHits", "timeline", "brief", "meal", "promise", "trip"].indexOf(itemKind) < 0)
            return null
        const url = CardViews.views[itemKind]
        if (!url)
            return null
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("Mivel: the " + itemKind + " card's view doesn't load:", component.errorString())
            return null
        }
        return component
    }

    // Items arrive fading in and sliding down from their top edge (at once when motion is
    // reduced).
    opacity: 0
    transform: Translate { id: slide; y: -6 }
    Component.onCompleted: appear.start()
    ParallelAnimation {
        id: appear
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: Appearance.reduceMotion ? 0 : 180; easing.type: Easing.OutCubic }
        NumberAnimation { target: slide; property: "y"; to: 0; duration: Appearance.reduceMotion ? 0 : 180; easing.type: Easing.OutCubic }
    }

    sourceComponent: {
        switch (itemKind) {
        case "text": return textView
        case "activity": return activityView
        case "files": return filesView
        case "confirm": return confirmView
        case "done": return doneView
        case "storage": return storageView
        case "list": return listView
        case "plan": return planView
        case "promise":
        case "trip": return insetView
        case "memoryHits":
        case "timeline":
        case "brief":
        case "meal": return registeredView ? registeredCard : summaryView
        case "needsWeb": return needsWebView
        case "archived": return archivedView
        case "error": return errorView
        default: return summaryView
        }
    }

    Component { id: textView; RichText { context: root.context; block: root.itemState } }
    Component { id: activityView; ActivityRow { activity: root.itemState } }
    Component {
        id: filesView
        FileCard {
            objectName: "fileCard"
            chat: root.chat
            card: root.itemState
            collapsedRows: 6
        }
    }
    Component { id: confirmView; ConfirmCard { confirmState: root.itemState } }
    Component { id: doneView; DoneCard { chat: root.chat; doneState: root.itemState } }
    Component { id: storageView; StorageCard { storage: root.itemValue } }
    Component { id: listView; ListCardView { card: root.itemValue; collapsed: 8 } }
    Component { id: planView; PlanCardView { plan: root.itemState } }
    Component {
        id: insetView
        Rectangle {
            radius: 18
            color: Theme.softFill
            implicitHeight: inset.implicitHeight + 28
            Loader {
                id: inset
                x: 14
                y: 14
                width: parent.width - 28
                sourceComponent: root.registeredView ? registeredCard : summaryView
            }
        }
    }
    // The registered view, handed the chat and the item's value (both kept current).
    Component {
        id: registeredCard
        Loader {
            objectName: "registeredCard"
            sourceComponent: root.registeredView
            onLoaded: {
                item.chat = Qt.binding(() => root.chat)
                item.value = Qt.binding(() => root.itemValue)
            }
        }
    }
    Component {
        id: needsWebView
        NeedsWebCard {
            context: root.context
            itemId: root.itemIdentity
            why: root.itemValue.message || ""
        }
    }
    Component {
        id: archivedView
        ArchivedRow {
            symbol: root.itemValue.symbol || ""
            title: root.itemValue.title || ""
            detail: root.itemValue.detail || ""
        }
    }
    Component { id: errorView; ErrorRow { message: root.itemValue.message || "" } }
    Component { id: summaryView; SummaryCard { objectName: "summaryCard"; kind: root.itemKind; value: root.itemValue } }
}
