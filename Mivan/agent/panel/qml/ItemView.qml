import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Agent
import Mivel.Panel

// One item of an answer, drawn by the view made for its kind: streamed text, a tool's row, a
// file card, a confirmation, a finished change, a result card, the needs-web card, an archived
// note or an error. It adds no frame of its own. Any other kind is a card of an area above the
// agent (memory hits, timelines...): drawn by the view its area registered (CardViews), given the
// chat and the item's value, when the model says it has one (`itemHasView`); otherwise by its
// one-line summary (`itemSummary`, from the model too).
Loader {
    id: root

    required property PanelContext context
    property string itemKind
    property string itemIdentity
    property QtObject itemState
    property var itemValue: ({})
    property bool itemHasView: true
    property var itemSummary: ({})

    readonly property var chat: context.chat

    // The registered view of this item's card, ready to make; null for the other kinds, while
    // none is registered, or when it can't be loaded (the summary stands in).
    readonly property Component registeredView: {
        if (!itemHasView)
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
        case "needsWeb": return needsWebView
        case "archived": return archivedView
        case "error": return errorView
        default: return registeredView ? registeredCard : summaryView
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
    Component { id: summaryView; SummaryCard { objectName: "summaryCard"; summary: root.itemSummary } }
}
