#include "shell/conversationwiring.h"

#include "agent/chat/activitylog.h"
#include "agent/chat/chatservices.h"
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
#include "app/undoservices.h"
#include "shell/desktopservices.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/trash.h"
#include "platform/x11connection.h"
#include "platform/x11frontwindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>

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

ConversationWiring::ConversationWiring(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                                       AccessibilityStatus *accessibility)
    : m_desktop(desktop)
    , m_runs(runs)
    , m_engines(engines)
    , m_accessibility(accessibility)
{
}

ConversationWiring::~ConversationWiring() = default;

void ConversationWiring::installTools(ToolCatalogue &catalogue)
{
    catalogue.addTools(&ToolCatalogue::frameworkTools);
    // Calls that must always be put to the user, whatever autonomy the chat has: under "act" a
    // chat approves by itself only requests without a must-ask reason.
    catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
    installConversationTools(catalogue, ActivityLog::shared());
}

void ConversationWiring::installToolHost(const ToolRegistry &registry)
{
    RunRegistry *runs = &m_runs;
    m_engines.setToolHost(std::make_shared<RegistryToolHost>(
        registry, [runs](const QString &token) { return runs->context(token); }));
}

void ConversationWiring::installChatServices(const ToolRegistry &registry, std::function<bool()> panelShown)
{
    ChatServices &s = *ChatServices::standard();
    s.toolNames = [registry] { return registry.names(); };
    s.runs = &m_runs;
    EngineSettings *engines = &m_engines;
    s.routedEngine = [engines](const QString &text) { return engines->routedEngine(text); };
    s.selectedEngine = [engines] { return engines->makeEngine(engines->selected()); };
    s.engineWithID = [engines](const QString &id) { return engines->engine(id); };
    QPointer<FrontAppReader> front(&m_desktop.front);
    s.captureFront = [front] { return captureWith(front, FrontAppReader::FileSelection::Read); };
    s.panelPresenting = std::move(panelShown);
    Trash *trash = &m_desktop.trash;
    s.trash = [trash](const QStringList &paths, UndoJournal &journal) { return FileActions::trash(paths, journal, *trash); };
    // The one Undoer of the app, the menu's Undo's too: every part of an entry can go back.
    Undoer *undoer = &m_desktop.undoer;
    s.undo = [undoer](QUuid id) { return undoWith(undoer, id); };
    // Every finished turn keeps the conversation among the saved chats.
    s.archive = [](Chat &chat) {
        if (const auto saved = SavedChat::save(chat.savedChat()); !saved)
            logLine(QStringLiteral("Couldn't save the conversation: ") + saved.error());
    };
}

PanelServices ConversationWiring::panelServices()
{
    PanelServices s;
    s.engines = &m_engines;
    Trash *trash = &m_desktop.trash;
    // A chat deleted from the history goes to the Trash, and Undo brings it back.
    s.history.deleteChat = [trash](const SavedChat &saved, UndoJournal &journal) {
        return ChatArchive::shared().moveToTrash(saved.id, QString::fromUtf8("Deleted chat \u201c%1\u201d").arg(saved.title),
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
    // X11 lets any client read the screen; other sessions ask through a portal each time.
    s.screenCaptureAllowed = [] { return QGuiApplication::platformName() == QLatin1String("xcb"); };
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
    s.restartApp = [] {
        // A fresh instance a second later, once this one has let go of its lock and socket.
        QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\""),
                                                            QCoreApplication::applicationFilePath()});
        QCoreApplication::quit();
    };
    s.isTestRun = [] { return isTestRun(); };
    return s;
}

} // namespace mivel
