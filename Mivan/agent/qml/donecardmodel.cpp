#include "agent/qml/donecardmodel.h"

#include "agent/chat/cardtext.h"
#include "agent/chat/turn.h"

namespace mivel {

namespace {

cardtext::DoneLook lookOf(const DoneState *state)
{
    return state ? cardtext::doneLook(state->undoID().has_value(), state->undone()) : cardtext::DoneLook::NotUndoable;
}

} // namespace

DoneCardModel::DoneCardModel(QObject *parent)
    : QObject(parent)
{
}

QObject *DoneCardModel::state() const
{
    return m_state.data();
}

void DoneCardModel::setState(QObject *state)
{
    auto *done = qobject_cast<DoneState *>(state);
    if (done == m_state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = done;
    if (done) {
        connect(done, &DoneState::undoneChanged, this, &DoneCardModel::changed);
        connect(done, &DoneState::undoMessageChanged, this, &DoneCardModel::changed);
    }
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

QString DoneCardModel::look() const
{
    switch (lookOf(m_state)) {
    case cardtext::DoneLook::Undoable:
        return QStringLiteral("undoable");
    case cardtext::DoneLook::NotUndoable:
        return QStringLiteral("notUndoable");
    case cardtext::DoneLook::PutBack:
        return QStringLiteral("putBack");
    }
    return {};
}

QString DoneCardModel::symbol() const
{
    return lookOf(m_state) == cardtext::DoneLook::PutBack ? QStringLiteral("arrow.uturn.backward.circle.fill")
                                                          : QStringLiteral("checkmark.circle.fill");
}

QString DoneCardModel::firstLine() const
{
    return m_state ? cardtext::doneFirstLine(lookOf(m_state), m_state->title(), m_state->undoMessage()) : QString();
}

QString DoneCardModel::secondLine() const
{
    return m_state ? cardtext::doneSecondLine(lookOf(m_state), m_state->title(), m_state->detail()) : QString();
}

bool DoneCardModel::showUndo() const
{
    return lookOf(m_state) == cardtext::DoneLook::Undoable;
}

QString DoneCardModel::failureLine() const
{
    if (!m_state)
        return {};
    return cardtext::doneFailureLine(lookOf(m_state), m_state->undoMessage()).value_or(QString());
}

} // namespace mivel
