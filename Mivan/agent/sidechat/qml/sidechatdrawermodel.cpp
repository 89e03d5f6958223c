#include "agent/sidechat/qml/sidechatdrawermodel.h"

#include "agent/chat/chat.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/panelcontext.h"
#include "agent/sidechat/pagecontext.h"
#include "agent/sidechat/sidechat.h"
#include "agent/sidechat/workingtext.h"
#include "app/log.h"

#include <QQmlEngine>

namespace mivel {

SideChatDrawerModel::SideChatDrawerModel(QObject *parent)
    : QObject(parent)
{
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &SideChatDrawerModel::subtitleChanged);
}

SideChatDrawerModel::~SideChatDrawerModel() = default;

QObject *SideChatDrawerModel::sideObject() const
{
    return m_side.data();
}

void SideChatDrawerModel::setSide(QObject *side)
{
    auto *s = qobject_cast<SideChat *>(side);
    if (s == m_side)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    disconnect(m_lastTurn);
    m_answerContext.reset();
    m_side = s;
    // A drawer that appears while a request runs doesn't know when it started.
    m_since.reset();
    m_running = s && s->running();
    if (m_running)
        m_refresh.start();
    else
        m_refresh.stop();
    if (s) {
        m_connections << connect(s, &SideChat::runningChanged, this, &SideChatDrawerModel::followRunning)
                      << connect(s, &SideChat::turnsChanged, this, &SideChatDrawerModel::turnsChanged)
                      << connect(s, &SideChat::turnsChanged, this, &SideChatDrawerModel::followLastTurn)
                      << connect(s, &SideChat::voiceChanged, this, &SideChatDrawerModel::voiceChanged)
                      << connect(&s->chat(), &Chat::draftChanged, this, &SideChatDrawerModel::readyChanged);
    }
    followLastTurn();
    Q_EMIT sideChanged();
    Q_EMIT runningChanged();
    Q_EMIT turnsChanged();
    Q_EMIT voiceChanged();
    Q_EMIT readyChanged();
    Q_EMIT subtitleChanged();
}

void SideChatDrawerModel::setSectionName(const QString &name)
{
    if (name == m_sectionName)
        return;
    m_sectionName = name;
    m_section = dashboardSectionNamed(name).value_or(DashboardSection::Today);
    Q_EMIT sectionChanged();
    Q_EMIT subtitleChanged();
}

void SideChatDrawerModel::setCalm(bool calm)
{
    if (calm == m_calm)
        return;
    const bool sweep = sweepShown();
    m_calm = calm;
    Q_EMIT calmChanged();
    if (sweep != sweepShown())
        Q_EMIT sweepChanged();
}

void SideChatDrawerModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    Q_EMIT subtitleChanged();
}

QDateTime SideChatDrawerModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void SideChatDrawerModel::followRunning()
{
    const bool running = m_side && m_side->running();
    if (running == m_running)
        return;
    const bool sweep = sweepShown();
    m_running = running;
    if (running) {
        m_since = now();
        // A periodic schedule from now: the first refresh 5 seconds after the start.
        m_refresh.start();
    } else {
        m_since.reset();
        m_refresh.stop();
        ++m_answers;
        Q_EMIT answersChanged();
    }
    Q_EMIT runningChanged();
    Q_EMIT subtitleChanged();
    if (sweep != sweepShown())
        Q_EMIT sweepChanged();
}

QObject *SideChatDrawerModel::answerContext() const
{
    // Made when the first answer view asks: the edge tab and an empty drawer never need one.
    if (!m_answerContext && m_side) {
        if (!m_answerState)
            m_answerState = std::make_unique<PanelState>();
        m_answerContext = std::make_unique<PanelContext>(m_side->chat(), *m_answerState, m_side->services().answers);
        // This model owns it, wherever QML is handed it.
        QQmlEngine::setObjectOwnership(m_answerContext.get(), QQmlEngine::CppOwnership);
    }
    return m_answerContext.get();
}

QObject *SideChatDrawerModel::chat() const
{
    return m_side ? &m_side->chat() : nullptr;
}

void SideChatDrawerModel::followLastTurn()
{
    disconnect(m_lastTurn);
    if (m_side && !m_side->chat().turns().isEmpty())
        m_lastTurn = connect(m_side->chat().turns().last().get(), &Turn::itemsChanged, this,
                             &SideChatDrawerModel::lastTurnItemsChanged);
    Q_EMIT lastTurnItemsChanged();
}

int SideChatDrawerModel::lastTurnItems() const
{
    if (!m_side || m_side->chat().turns().isEmpty())
        return 0;
    return int(m_side->chat().turns().last()->items().size());
}

// ---- texts --------------------------------------------------------------------------------

QString SideChatDrawerModel::title() const
{
    return dashboardSectionTitle(m_section);
}

QString SideChatDrawerModel::emptyTitle() const
{
    return QStringLiteral("Ask about ") + title();
}

QString SideChatDrawerModel::placeholder() const
{
    return QStringLiteral("Ask about ") + title().toLower() + QStringLiteral("\u2026");
}

QStringList SideChatDrawerModel::suggestions() const
{
    return sideChatSuggestions(m_section);
}

QString SideChatDrawerModel::edgeLabel() const
{
    return QStringLiteral("Ask about ") + title();
}

QString SideChatDrawerModel::edgeHelp() const
{
    return edgeLabel() + QStringLiteral(" (") + toggleKey() + QStringLiteral(")");
}

QString SideChatDrawerModel::subtitle() const
{
    if (m_running)
        return workingText(m_since, now());
    return QStringLiteral("On ") + title();
}

// ---- state --------------------------------------------------------------------------------

bool SideChatDrawerModel::hasTurns() const
{
    return m_side && m_side->hasTurns();
}

bool SideChatDrawerModel::ready() const
{
    // QString::trimmed takes spaces, tabs and line breaks alike.
    return m_side && !m_side->chat().draft().trimmed().isEmpty();
}

bool SideChatDrawerModel::openInChatsEnabled() const
{
    return !m_running && m_side && m_side->canOpenInChats();
}

bool SideChatDrawerModel::dictationShown() const
{
    return m_side && m_side->voiceEnabled();
}

QString SideChatDrawerModel::dictationSymbol() const
{
    return m_side && m_side->listening() ? QStringLiteral("waveform") : QStringLiteral("mic");
}

QString SideChatDrawerModel::dictationHelp() const
{
    return m_side && m_side->listening() ? QStringLiteral("Stop listening") : QStringLiteral("Talk");
}

// ---- controls -----------------------------------------------------------------------------

void SideChatDrawerModel::sendKey()
{
    if (!m_side)
        return;
    if (m_side->running())
        m_side->stop();
    else
        m_side->ask(m_section);
}

void SideChatDrawerModel::submit()
{
    if (m_side)
        m_side->ask(m_section);
}

void SideChatDrawerModel::suggest(const QString &question)
{
    if (m_side)
        m_side->ask(m_section, question);
}

void SideChatDrawerModel::dictate()
{
    if (m_side)
        m_side->dictate(m_section);
}

void SideChatDrawerModel::newChat()
{
    if (m_side)
        m_side->newChat();
}

void SideChatDrawerModel::openInChats()
{
    if (openInChatsEnabled())
        m_side->openInChats();
}

void SideChatDrawerModel::close()
{
    if (m_side)
        m_side->close();
}

void SideChatDrawerModel::openRecent(const QString &id)
{
    if (m_side)
        m_side->openSaved(id);
}

bool SideChatDrawerModel::takePaste()
{
    Chat *conversation = qobject_cast<Chat *>(chat());
    if (!conversation)
        return false;
    QString problem;
    const bool took = ComposerModel::attachLongPaste(*conversation, problem);
    if (!problem.isEmpty())
        logLine(problem);
    return took && problem.isEmpty(); // a file that couldn't be written: the field pastes instead
}

} // namespace mivel
