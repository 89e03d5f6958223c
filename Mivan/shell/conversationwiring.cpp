#include "shell/conversationwiring.h"

#include "agent/chat/activitylog.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/chat/frontcapture.h"
#include "agent/chat/rememberedfacts.h"
#include "agent/chat/settingschatengines.h"
#include "agent/chat/mivanactivity.h"
#include "agent/chat/runregistry.h"
#include "agent/chat/savedchat.h"
#include "agent/engines/enginesettings.h"
#include "agent/tools/registrytoolhost.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/environment.h"
#include "app/fileactions.h"
#include "app/frontapp.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "coach/userprofile.h"
#include "app/undoservices.h"
#include "shell/desktopservices.h"
#include "platform/accessibilitystatus.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/trash.h"
#include "platform/x11connection.h"
#include "platform/x11frontwindow.h"

#include <QDir>
#include <QDBusConnection>
#include <QGuiApplication>

namespace mivel {
namespace {

// The Undoer's report in the chat's terms: how many things went back, or why nothing did.
QCoro::Task<std::expected<int, QString>> undoWith(Undoer *undoer, QUuid id)
{
    QCoro::Task<std::expected<UndoReport, UndoError>> undoing = undoer->undo(id);
    const std::expected<UndoReport, UndoError> report = co_await std::move(undoing);
    if (!report)
        co_return std::unexpected(report.error().message);
    if (report->restored == 0 && !report->problems.isEmpty())
        co_return std::unexpected(report->message());
    co_return report->restored;
}

QCoro::Task<std::optional<FrontApp>> captureWith(QPointer<FrontAppReader> reader, FrontAppReader::FileSelection selection)
{
    if (!reader)
        co_return std::nullopt;
    QCoro::Task<std::optional<FrontApp>> capturing = reader->capture(selection);
    co_return co_await std::move(capturing);
}

} // namespace

// The chats' Trash and undo: the desktop's Trash, and the one Undoer of the app (the menu's
// Undo's too), so every part of an entry can go back.
class ConversationWiring::Undo final : public ChatUndo
{
public:
    Undo(Trash &trash, Undoer &undoer)
        : m_trash(trash)
        , m_undoer(undoer)
    {
    }
    FileActions::TrashOutcome trash(const QStringList &paths, UndoJournal &journal) override
    {
        return FileActions::trash(paths, journal, m_trash);
    }
    QCoro::Task<std::expected<int, QString>> undo(QUuid id) override { return undoWith(&m_undoer, id); }

private:
    Trash &m_trash;
    Undoer &m_undoer;
};

// The app in front as the desktop's reader captures it, with the file manager's selection.
class ConversationWiring::Front final : public FrontCapture
{
public:
    explicit Front(FrontAppReader &reader)
        : m_reader(&reader)
    {
    }
    QCoro::Task<std::optional<FrontApp>> capture() override
    {
        return captureWith(m_reader, FrontAppReader::FileSelection::Read);
    }
    bool panelShowing() const override { return m_panelShown && m_panelShown(); }

    std::function<bool()> m_panelShown; // none until the root installs it: the panel isn't up

private:
    QPointer<FrontAppReader> m_reader;
};

// The process: the clock, the home folder, the test-run flag, and the registry's tools once
// the root built it.
class ConversationWiring::Environment final : public ChatEnvironment
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QString homeFolder() const override { return QDir::homePath(); }
    bool isTestRun() const override { return mivel::isTestRun(); }
    QStringList toolNames() const override { return m_registry ? m_registry->names() : QStringList{}; }
    // X11 lets any client read the screen; other sessions ask through a portal each time.
    bool screenCaptureAllowed() const override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    bool accessibilityEnabled() const override { return m_accessibility && m_accessibility->enabled(); }
    // Read afresh for every request: an edit in About you counts from the next one.
    std::optional<QString> aboutUser() const override
    {
        return UserProfile::load(settingsDefaults()).promptText(QLocale());
    }

    QCoro::Task<std::optional<QString>> recentActivity(QDateTime now) const override
    {
        if (!m_recent)
            co_return std::nullopt;
        QCoro::Task<std::optional<QString>> reading = m_recent(now);
        co_return co_await std::move(reading);
    }

    Memory memory() const override { return m_memory ? m_memory() : Memory{}; }

    QCoro::Task<QList<HabitSuggestionInput>> habits() const override
    {
        if (!m_habits)
            co_return {};
        QCoro::Task<QList<HabitSuggestionInput>> reading = m_habits();
        co_return co_await std::move(reading);
    }

    std::optional<ToolRegistry> m_registry;
    AccessibilityStatus *m_accessibility = nullptr;
    ConversationWiring::RecentActivity m_recent;
    ConversationWiring::MemoryState m_memory;
    ConversationWiring::HabitsRead m_habits;
};

// The remembered facts of the desktop services' facts file.
class ConversationWiring::FactsFile final : public RememberedFacts
{
public:
    explicit FactsFile(Facts &facts)
        : m_facts(facts)
    {
    }
    QStringList texts() override
    {
        QStringList texts;
        for (const Fact &fact : m_facts.all())
            texts << fact.text;
        return texts;
    }

private:
    Facts &m_facts;
};

// The app's saved modes, once the root hands them in.
class ConversationWiring::Modes final : public ChatModes
{
public:
    std::optional<ChatMode> named(const QString &text) const override
    {
        return find ? find(text) : std::nullopt;
    }
    QCoro::Task<ChatModeRun> run(ChatMode mode, ToolContextPtr parent, QString origin) override
    {
        if (!runner)
            co_return ChatModeRun{{}, {mode.name + QStringLiteral(" mode (no modes here)")}, std::nullopt};
        co_return co_await runner(std::move(mode), std::move(parent), std::move(origin));
    }

    FindMode find;
    RunMode runner;
};

ConversationWiring::ConversationWiring(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                                       std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility)
    : m_desktop(desktop)
    , m_runs(runs)
    , m_engineSettings(engines)
    , m_activity(std::move(activity))
    , m_accessibility(accessibility)
    , m_engines(std::make_unique<SettingsChatEngines>(engines))
    , m_environment(std::make_unique<Environment>())
    , m_facts(std::make_unique<FactsFile>(desktop.facts))
    , m_undo(std::make_unique<Undo>(desktop.trash, desktop.undoer))
    , m_front(std::make_unique<Front>(desktop.front))
    , m_archive(std::make_unique<ChatArchive>(dataFolder()))
    , m_mentions(std::make_unique<MentionCatalogue>())
    , m_modes(std::make_unique<Modes>())
    , m_ports(std::make_unique<ChatPorts>(ChatPorts{*m_engines, *m_environment, settingsDefaults(), runs,
                                                    *m_undo, *m_front, *m_facts, m_archive.get(), m_modes.get(),
                                                    &desktop.sound}))
{
    m_environment->m_accessibility = accessibility;
}

ConversationWiring::~ConversationWiring() = default;

void ConversationWiring::useModes(FindMode find, RunMode run)
{
    m_modes->find = std::move(find);
    m_modes->runner = std::move(run);
}

void ConversationWiring::installTools(ToolCatalogue &catalogue)
{
    catalogue.addTools(&ToolCatalogue::frameworkTools);
    // Calls that must always be put to the user, whatever autonomy the chat has: under "act" a
    // chat approves by itself only requests without a must-ask reason.
    catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
    installConversationTools(catalogue, m_activity);
}

void ConversationWiring::installToolHost(const ToolRegistry &registry)
{
    RunRegistry *runs = &m_runs;
    m_engineSettings.setToolHost(std::make_shared<RegistryToolHost>(
        registry, [runs](const QString &token) { return runs->context(token); }));
}

void ConversationWiring::useRecentActivity(RecentActivity recent)
{
    m_environment->m_recent = std::move(recent);
}

void ConversationWiring::useSuggestionMemory(MemoryState memory)
{
    m_environment->m_memory = std::move(memory);
}

void ConversationWiring::useHabits(HabitsRead habits)
{
    m_environment->m_habits = std::move(habits);
}

void ConversationWiring::installChatTools(const ToolRegistry &registry, std::function<bool()> panelShown)
{
    m_environment->m_registry = registry;
    m_front->m_panelShown = std::move(panelShown);
}

PanelServices ConversationWiring::panelServices()
{
    PanelServices s;
    s.engines = &m_engineSettings;
    s.activityLog = m_activity;
    Trash *trash = &m_desktop.trash;
    // A chat deleted from the history goes to the Trash, and Undo brings it back.
    s.mentions = m_mentions.get();
    // The history lists and deletes the chats of the one archive the chats are saved in.
    ChatArchive *archive = m_archive.get();
    s.history.loadChats = [archive] { return archive->loadAll(); };
    s.history.deleteChat = [trash, archive](const SavedChat &saved, UndoJournal &journal) {
        return archive->moveToTrash(saved.id, QString::fromUtf8("Deleted chat \u201c%1\u201d").arg(saved.title),
                                    *trash, journal);
    };
    QPointer<FrontAppReader> front(&m_desktop.front);
    s.captureFront = [front](bool withSelection) {
        return captureWith(front, withSelection ? FrontAppReader::FileSelection::Read : FrontAppReader::FileSelection::Skip);
    };
    X11FrontWindow *windows = m_desktop.windows.get();
    s.frontPid = [windows]() -> std::optional<qint32> {
        if (!windows)
            return std::nullopt;
        const std::optional<FrontWindow> window = windows->activeWindow();
        return window ? std::optional<qint32>(window->pid) : std::nullopt;
    };
    s.activations = m_desktop.activations.get();
    s.frontIcon = [front](const FrontApp &app, int size) { return front ? front->icon(app, size) : QImage(); };
    s.accessibility = m_accessibility;
    // X11 lets every client read the screen; nothing to ask for there.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        s.screenCaptureAllowed = [] { return true; };
    // A see-through overlay needs a compositing window manager; without one it would cover the
    // screens in black for a second.
    X11Connection *x11 = windows ? &windows->connection() : nullptr;
    s.canShowOverlay = [x11] {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
            return QGuiApplication::platformName() == QLatin1String("offscreen");
        const xcb_atom_t atom = x11->atom("_NET_WM_CM_S0");
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(x11->get(), xcb_get_selection_owner(x11->get(), atom), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        free(reply);
        return owned;
    };
    s.isTestRun = [] { return isTestRun(); };
    s.speaking = m_speaking;
    s.stopSpeaking = m_stopSpeaking;
    s.speak = m_speak;
    s.dictation = m_dictation;
    s.warmUpDictation = m_warmUpDictation;
    s.meetingNotes = m_meetingNotes;
    return s;
}

void ConversationWiring::useSpeech(std::function<bool()> speaking, std::function<void()> stop,
                                   std::function<void(const QString &)> speak)
{
    m_speaking = std::move(speaking);
    m_stopSpeaking = std::move(stop);
    m_speak = std::move(speak);
}

} // namespace mivel
