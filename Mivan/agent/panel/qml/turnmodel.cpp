#include "agent/panel/qml/turnmodel.h"

#include "agent/chat/chat.h"
#include "agent/panel/composerrules.h"
#include "agent/panel/panelservices.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/panelcontext.h"
#include "agent/panel/turnsummary.h"

namespace mivel {
namespace {

// Fire and forget: the replace's answer is not used.
QCoro::Task<void> replaceIn(std::function<QCoro::Task<bool>(Chat::Selection, QString)> replace,
                            Chat::Selection selection, QString text)
{
    QCoro::Task<bool> replacing = replace(std::move(selection), std::move(text));
    co_await std::move(replacing);
}

} // namespace

TurnModel::TurnModel(QObject *parent)
    : QObject(parent)
{
}

void TurnModel::setContext(PanelContext *context)
{
    if (context == m_context)
        return;
    if (m_context)
        disconnect(&m_context->chat(), nullptr, this, nullptr);
    m_context = context;
    if (context) {
        connect(&context->chat(), &Chat::selectionChanged, this, &TurnModel::update);
        connect(&context->chat(), &Chat::turnsChanged, this, &TurnModel::update);
        connect(&context->chat(), &Chat::runningChanged, this, &TurnModel::update);
    }
    Q_EMIT contextChanged();
    update();
}

QObject *TurnModel::turnObject() const
{
    return m_turn.data();
}

void TurnModel::setTurn(QObject *turn)
{
    auto *t = qobject_cast<Turn *>(turn);
    if (t == m_turn)
        return;
    if (m_turn)
        disconnect(m_turn, nullptr, this, nullptr);
    m_turn = t;
    if (t) {
        connect(t, &Turn::itemsChanged, this, [this] {
            watchItems();
            update();
        });
        connect(t, &Turn::runningChanged, this, &TurnModel::update);
    }
    m_shownPrompt = t ? ComposerRules::shownPrompt(t->prompt()) : QString();
    watchItems();
    Q_EMIT turnChanged();
    update();
}

void TurnModel::watchItems()
{
    for (const QMetaObject::Connection &c : std::as_const(m_itemConnections))
        disconnect(c);
    m_itemConnections.clear();
    if (!m_turn)
        return;
    for (const ChatItem &item : m_turn->items()) {
        if (Activity *activity = item.activityState())
            m_itemConnections << connect(activity, &Activity::finishedChanged, this, &TurnModel::update);
        else if (DoneState *done = item.doneState())
            m_itemConnections << connect(done, &DoneState::undoneChanged, this, &TurnModel::update);
        else if (TextBlock *text = item.textBlock())
            m_itemConnections << connect(text, &TextBlock::textChanged, this, &TurnModel::update);
    }
}

void TurnModel::update()
{
    Facts next;
    if (m_turn) {
        next.running = m_turn->running();
        next.thinking = TurnSummary::thinking(*m_turn);
        next.openChanges = int(TurnSummary::openChanges(*m_turn).size());
        next.undoAll = TurnSummary::undoAll(*m_turn);
        next.answerActions = TurnSummary::answerActions(*m_turn);
        next.failed = !next.running && !m_turn->items().isEmpty() && m_turn->items().last().errorMessage().has_value();
        // A saved mode's run asked no engine: another engine would change nothing.
        next.engineFailed = next.failed && !m_turn->modeRun();
        if (m_context) {
            const Chat &chat = m_context->chat();
            next.retry = next.failed && !chat.isRunning() && !chat.turns().isEmpty()
                && chat.turns().last().get() == m_turn.data();
            next.selectionRow = TurnSummary::selectionRow(chat, *m_turn);
            next.selectionApp = chat.selection() ? chat.selection()->app : QString();
        }
    }
    if (next == m_facts)
        return;
    // A turn that just failed may have found its engine gone (a server that doesn't answer):
    // the engine's health is checked again, so the footer's dot and label say so.
    const bool justFailed = m_facts.running && !next.running && next.failed;
    m_facts = next;
    Q_EMIT changed();
    if (justFailed && m_context)
        (void)PanelState::checkHealth(QPointer<PanelState>(&m_context->state()), m_context->footer()->currentEngine());
}

void TurnModel::retry()
{
    if (!m_turn || !m_context || !m_facts.retry)
        return;
    m_context->chat().retry(*m_turn);
}

bool TurnModel::engineChoiceShown() const
{
    return m_facts.retry && m_facts.engineFailed && m_context && m_context->footer()->settingsAvailable();
}

void TurnModel::chooseEngine()
{
    if (engineChoiceShown())
        m_context->footer()->openEngineSettings();
}

bool TurnModel::replaceAvailable() const
{
    return m_context && m_context->services().replaceSelection;
}

bool TurnModel::readAloudAvailable() const
{
    return m_context && m_context->services().speak;
}

QString TurnModel::undoAllLabel() const
{
    return QStringLiteral("Undo all %1 changes from this answer").arg(m_facts.openChanges);
}

void TurnModel::undoAll()
{
    if (!m_turn || !m_context)
        return;
    const QList<std::shared_ptr<DoneState>> open = TurnSummary::openChanges(*m_turn);
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        m_context->chat().putBack(*it);
}

void TurnModel::copyAnswer()
{
    if (!m_turn || !m_context)
        return;
    if (const std::optional<QString> text = TurnSummary::answerText(*m_turn))
        m_context->copy(*text);
}

void TurnModel::replaceSelection()
{
    if (!m_turn || !m_context || !m_context->services().replaceSelection)
        return;
    const std::optional<Chat::Selection> &selection = m_context->chat().selection();
    const std::optional<QString> text = TurnSummary::answerText(*m_turn);
    if (!selection || !text)
        return;
    (void)replaceIn(m_context->services().replaceSelection, *selection, text->trimmed());
}

void TurnModel::readAloud()
{
    if (!m_turn || !m_context || !m_context->services().speak)
        return;
    if (const std::optional<QString> text = TurnSummary::answerText(*m_turn))
        m_context->services().speak(*text);
}

} // namespace mivel
