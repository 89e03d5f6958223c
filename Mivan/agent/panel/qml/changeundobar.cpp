#include "agent/panel/qml/changeundobar.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatitem.h"
#include "agent/chat/donestate.h"
#include "agent/chat/turn.h"

namespace mivel {

ChangeUndoBar::ChangeUndoBar(Chat &chat, QObject *parent, std::chrono::milliseconds showFor)
    : QObject(parent)
    , m_chat(chat)
    , m_showFor(showFor)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ChangeUndoBar::dismiss);
    connect(&m_chat, &Chat::turnsChanged, this, [this] {
        followTurns();
        scan(true);
    });
    // What the chat holds already (a restored chat) was there before the panel: never offered.
    followTurns();
    scan(false);
}

ChangeUndoBar::~ChangeUndoBar() = default;

QString ChangeUndoBar::title() const
{
    return m_done ? m_done->title() : QString();
}

void ChangeUndoBar::followTurns()
{
    for (const QPointer<Turn> &turn : std::as_const(m_turns))
        if (turn)
            disconnect(turn, nullptr, this, nullptr);
    m_turns.clear();
    for (const TurnPtr &turn : m_chat.turns()) {
        m_turns << QPointer<Turn>(turn.get());
        connect(turn.get(), &Turn::itemsChanged, this, [this] { scan(true); });
    }
}

void ChangeUndoBar::scan(bool offerNew)
{
    std::shared_ptr<DoneState> newest;
    bool offeredStillThere = false;
    for (const TurnPtr &turn : m_chat.turns()) {
        for (const ChatItem &item : turn->items()) {
            const auto *done = item.get<ChatItem::Kind::Done>();
            if (!done || !*done)
                continue;
            if (*done == m_done)
                offeredStillThere = true;
            if (m_seen.contains(item.id))
                continue;
            m_seen.insert(item.id);
            if ((*done)->canUndo() && !(*done)->undone())
                newest = *done;
        }
    }
    if (offerNew && newest)
        offer(std::move(newest));
    else if (m_done && !offeredStillThere)
        dismiss(); // a new conversation took the change's place
}

void ChangeUndoBar::offer(std::shared_ptr<DoneState> done)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_doneConnections))
        disconnect(connection);
    m_doneConnections.clear();
    m_done = std::move(done);
    m_error.clear();
    m_busy = false;
    m_doneConnections << connect(m_done.get(), &DoneState::undoneChanged, this, &ChangeUndoBar::doneChanged)
                      << connect(m_done.get(), &DoneState::undoMessageChanged, this, &ChangeUndoBar::doneChanged);
    startTimer();
    Q_EMIT changed();
}

void ChangeUndoBar::startTimer()
{
    if (m_held)
        m_timer.stop();
    else
        m_timer.start(m_showFor);
}

void ChangeUndoBar::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // An undo under way keeps the bar without a timer; otherwise the time starts afresh.
    if (m_done && !m_busy)
        startTimer();
    Q_EMIT heldChanged();
}

void ChangeUndoBar::doneChanged()
{
    if (!m_done)
        return;
    if (m_done->undone()) {
        dismiss();
        return;
    }
    if (m_done->hasUndoMessage()) {
        m_busy = false;
        m_error = m_done->undoMessageText();
        startTimer();
        Q_EMIT changed();
    }
}

void ChangeUndoBar::undo()
{
    if (!m_done || m_busy)
        return;
    m_busy = true;
    m_error.clear();
    m_timer.stop();
    Q_EMIT changed();
    // The chat runs the journal's undo through the app's Undoer; doneChanged hears the outcome.
    m_chat.putBack(m_done);
}

void ChangeUndoBar::dismiss()
{
    if (!m_done)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_doneConnections))
        disconnect(connection);
    m_doneConnections.clear();
    m_done.reset();
    m_error.clear();
    m_busy = false;
    m_timer.stop();
    Q_EMIT changed();
}

} // namespace mivel
