import QtQuick
import Mivel.Panel
import Mivel.Agent as Agent

// The panel's history: the saved chats (or what the assistant did), up to the thread's height.
Agent.HistoryView {
    id: page

    required property PanelContext context

    history: page.context.history
    showsActivity: page.context.state.historyShowsActivity
    onShowsActivityChanged: page.context.state.historyShowsActivity = showsActivity
    maxListHeight: page.context.state.maxThreadHeight
    onCloseRequested: page.context.state.showHistory = false
}
