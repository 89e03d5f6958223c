#include "agent/panel/qml/panelcontext.h"

#include "agent/panel/composerrules.h"

#include "agent/chat/activitylog.h"
#include "agent/chat/chat.h"
#include "agent/chat/historymodel.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/panel/answerlinks.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/composermodel.h"
#include "agent/panel/qml/contextchipmodel.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/meetingbarmodel.h"
#include "agent/panel/qml/permissionsmodel.h"
#include "app/glass.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "ui/uiservices.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace mivel {

PanelContext::PanelContext(Chat &chat, PanelState &state, PanelServices services, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_state(state)
    , m_services(std::move(services))
    , m_composer(new ComposerModel(*this))
    , m_contextChip(new ContextChipModel(*this))
    , m_footer(new FooterModel(*this))
    , m_permissions(new PermissionsModel(*this))
    , m_meetingBar(new MeetingBarModel(*this))
    , m_undoBar(new ChangeUndoBar(chat, this))
{
    if (!m_services.quickCommands)
        m_services.quickCommands = ownQuickCommands();
    connect(&m_chat, &Chat::draftChanged, this, &PanelContext::refreshQuickCommands);
    connect(&m_chat, &Chat::runningChanged, this, &PanelContext::runningChanged);
    connect(&m_chat, &Chat::frontChanged, this, &PanelContext::frontChanged);
    connect(&m_chat, &Chat::suggestionsChanged, this, &PanelContext::suggestionsChanged);
    connect(this, &PanelContext::quickCommandsChanged, this, &PanelContext::middlePageChanged);
    connect(&m_chat, &Chat::turnsChanged, this, &PanelContext::middlePageChanged);
    connect(&m_state, &PanelState::showHistoryChanged, this, &PanelContext::followHistory);
    connect(&m_state, &PanelState::showHistoryChanged, this, &PanelContext::middlePageChanged);
    connect(&m_state, &PanelState::showAutomationsChanged, this, &PanelContext::middlePageChanged);
    refreshQuickCommands();
}

PanelContext::~PanelContext() = default;

QuickCommandMatcher PanelContext::ownQuickCommands()
{
    QuickCommandActions actions;
    actions.toggleDarkMode = m_services.toggleDarkMode;
    actions.lockScreen = m_services.lockScreen;
    actions.emptyClipboard = [] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    };
    actions.memoryPaused = m_services.memoryPaused;
    actions.toggleMemoryPause = m_services.toggleMemoryPause;
    if (m_services.openSettings)
        actions.openSettings = [open = m_services.openSettings] { open(std::nullopt); };
    actions.openDashboard = m_services.openDashboard;
    actions.openHealth = m_services.openHealth;
    actions.workspaceNames = m_services.workspaceNames;
    actions.modes = m_services.quickModes;
    actions.routines = m_services.quickRoutines;
    actions.dashboardPages = m_services.dashboardPages;
    // A run started here shows in the panel as it goes.
    actions.showRun = [state = QPointer<PanelState>(&m_state)](const QString &name) -> QuickRunReport {
        if (!state)
            return {};
        state->startRun(name);
        return [state, ticket = state->runTicket()](const QuickRunNews &news) {
            if (state)
                state->setRunNews(ticket, news.finished, news.failed, news.text);
        };
    };
    actions.openToday = m_services.openToday;
    QPointer<Chat> chat(&m_chat);
    actions.newChat = [chat] {
        if (chat)
            chat->reset(true);
    };
    // The assistant reopens a workspace with its own tools.
    actions.openWorkspace = [chat](const QString &name) {
        if (chat)
            chat->send(std::optional<QString>(QStringLiteral("Open my workspace ") + name));
    };
    if (MentionCatalogue *mentions = m_services.mentions) {
        QPointer<PanelContext> self(this);
        actions.files = [mentions, self](const QString &query) {
            QList<QuickCommand> files;
            for (const Mention &mention : mentions->search(query, Mention::kPickerLimit)) {
                const bool app = mention.kind == Mention::Kind::App;
                if (!app && mention.kind != Mention::Kind::File)
                    continue;
                // An app is started by its desktop id (the entry's name), a file opened by its URL.
                const QString link = app ? QFileInfo(mention.url.toLocalFile()).completeBaseName() : mention.url.toString();
                files << QuickCommand{QStringLiteral("Open ") + mention.title,
                                      app ? QStringLiteral("App") : mention.subtitle, QStringLiteral("doc"),
                                      [self, link] {
                                          if (self)
                                              (void)self->openLink(link);
                                      },
                                      QStringLiteral("#64748B"), app ? QString() : mention.url.toLocalFile(),
                                      app ? link : QString()};
            }
            return files;
        };
    }
    return [actions](const QString &draft) { return matchingQuickCommands(draft, actions); };
}

QObject *PanelContext::chatObject() const
{
    return &m_chat;
}

QObject *PanelContext::stateObject() const
{
    return &m_state;
}

bool PanelContext::running() const
{
    return m_chat.isRunning();
}

QString PanelContext::bigWindowHelp() const
{
    return running() ? QStringLiteral("After this answer, the conversation can move to the big window")
                     : QStringLiteral("Continue in Chats: a wide window with all your conversations, in folders  Shift+Ctrl+O");
}

QString PanelContext::middlePage() const
{
    if (m_quickCommands)
        return QStringLiteral("quickCommands");
    if (m_state.showHistory())
        return QStringLiteral("history");
    if (m_state.showAutomations() && !m_services.automationsPage.isEmpty())
        return QStringLiteral("automations");
    return m_chat.turns().isEmpty() ? QStringLiteral("empty") : QStringLiteral("conversation");
}

void PanelContext::setThreadViewport(QObject *viewport)
{
    if (viewport == m_threadViewport)
        return;
    m_threadViewport = viewport;
    Q_EMIT threadMoved();
}

QObject *PanelContext::history() const
{
    return m_history.data();
}

void PanelContext::followHistory()
{
    if (m_state.showHistory() == bool(m_history))
        return;
    if (m_state.showHistory()) {
        // Made each time the history opens, so the saved chats are read anew.
        m_history = new HistoryModel(&m_chat, m_services.activityLog, m_services.history, this);
        connect(m_history, &HistoryModel::closeRequested, this, [this] { m_state.setShowHistory(false); });
    } else {
        m_history->deleteLater();
        m_history = nullptr;
    }
    Q_EMIT historyChanged();
}

QColor PanelContext::glassColour(bool dark) const
{
    const GlassMaterial glass = preferredGlass(dark ? Appearance::Dark : Appearance::Light,
                                               m_services.settings ? *m_services.settings : settingsDefaults());
    if (glass.tint)
        return *glass.tint;
    // The regular material: nearly opaque, in the appearance's own window colour.
    return dark ? QColor(30, 30, 34, 242) : QColor(246, 246, 248, 242);
}

void PanelContext::refreshQuickCommands()
{
    std::optional<QList<QuickCommand>> next =
        m_services.quickCommands ? m_services.quickCommands(m_chat.draft()) : std::nullopt;
    const bool same = next.has_value() == m_quickCommands.has_value()
        && (!next || std::equal(next->cbegin(), next->cend(), m_quickCommands->cbegin(), m_quickCommands->cend(),
                                [](const QuickCommand &a, const QuickCommand &b) {
                                    return a.title == b.title && a.subtitle == b.subtitle && a.symbol == b.symbol
                                        && a.tint == b.tint && a.file == b.file;
                                }));
    m_quickCommands = std::move(next);
    if (!same)
        Q_EMIT quickCommandsChanged();
}

QVariantList PanelContext::quickCommandRows() const
{
    QVariantList rows;
    if (m_quickCommands)
        for (const QuickCommand &c : *m_quickCommands)
            rows << QVariantMap{{QStringLiteral("title"), c.title},
                                {QStringLiteral("subtitle"), c.subtitle},
                                {QStringLiteral("symbol"), c.symbol},
                                {QStringLiteral("tint"), c.tint},
                                {QStringLiteral("file"), c.file},
                                {QStringLiteral("app"), c.app},
                                {QStringLiteral("fileUrl"), c.file.isEmpty() ? QUrl() : QUrl::fromLocalFile(c.file)}};
    return rows;
}

QString PanelContext::quickCommandsHeader() const
{
    return mivel::quickCommandsHeader(m_quickCommands.value_or(QList<QuickCommand>{}));
}

bool PanelContext::returnRunsFirstCommand() const
{
    return m_quickCommands && ComposerRules::submit(m_chat.draft(), !m_quickCommands->isEmpty())
        == ComposerRules::Submit::RunQuickCommand;
}

void PanelContext::reportSize(double width, double height)
{
    Q_EMIT sizeReported(QSizeF(width, height));
}

void PanelContext::attach()
{
    Q_EMIT attachRequested();
}

void PanelContext::runQuickCommand(int index)
{
    if (!m_quickCommands || index < 0 || index >= m_quickCommands->size())
        return;
    const std::function<void()> run = (*m_quickCommands)[index].run;
    if (run)
        run();
    clearDraft();
}

void PanelContext::clearDraft()
{
    m_chat.setDraft(QString());
}

void PanelContext::dismissIconNotice()
{
    m_state.setIconHidden(false);
}

void PanelContext::openInBigWindow()
{
    if (m_services.openConversation && m_services.openConversation(m_chat))
        Q_EMIT hideRequested();
}

void PanelContext::hidePanel()
{
    Q_EMIT hideRequested();
}

void PanelContext::sendSuggestion(const QString &prompt)
{
    m_chat.send(prompt);
}

QVariantList PanelContext::suggestions() const
{
    return m_chat.suggestionRows();
}

QString PanelContext::suggestionsHeader() const
{
    return m_chat.front() ? QStringLiteral("Suggested for ") + m_chat.front()->name : QStringLiteral("Suggested");
}

void PanelContext::copy(const QString &text) const
{
    if (m_services.copyText) {
        m_services.copyText(text);
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

bool PanelContext::openLink(const QString &link) const
{
    if (m_services.openLink)
        return m_services.openLink(link);
    const std::expected<void, QString> opened = AnswerLinks::open(link, UiServices::instance().links());
    if (!opened)
        logLine(QStringLiteral("Didn't open a link of an answer: ") + opened.error());
    return opened.has_value();
}

bool PanelContext::askAgainWithWeb(const QString &itemId)
{
    const QUuid id(itemId);
    const QList<TurnPtr> &turns = m_chat.turns();
    for (auto turn = turns.crbegin(); turn != turns.crend(); ++turn) {
        const QList<ChatItem> &items = (*turn)->items();
        if (std::none_of(items.cbegin(), items.cend(), [&id](const ChatItem &item) { return item.id == id; }))
            continue;
        const QString prompt = (*turn)->prompt();
        m_chat.setAllowWeb(true);
        m_chat.send(prompt);
        return true;
    }
    return false;
}

} // namespace mivel
