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

struct ConversationWiring::Parts {
    DesktopEntries entries;
    std::unique_ptr<X11FrontWindow> windows;
    std::unique_ptr<AtspiAccessibility> accessibility;
    std::unique_ptr<FrontAppReader> front;
    std::unique_ptr<X11Connection> x11; // for the compositing check
    FreedesktopTrash trash;
    std::unique_ptr<AppSettingRestorer> settings;
    GioAppOpener opener;
    std::unique_ptr<Undoer> undoer;
};

ConversationWiring::ConversationWiring(AccessibilityStatus *accessibility)
    : m_parts(std::make_unique<Parts>())
    , m_accessibility(accessibility)
{
    Parts &p = *m_parts;
    p.windows = X11FrontWindow::open();
    p.accessibility = std::make_unique<AtspiAccessibility>(QDBusConnection::sessionBus());
    // Without X11 (a Wayland session) the accessibility tree tells which window is in front.
    p.front = std::make_unique<FrontAppReader>(
        FrontAppReader::Sources{p.windows.get(), p.windows ? nullptr : p.accessibility.get(), &p.entries, {}},
        qint32(QCoreApplication::applicationPid()), QGuiApplication::desktopFileName());
    p.x11 = X11Connection::open();
    p.settings = std::make_unique<AppSettingRestorer>(settingsDefaults());
    // No calendar and no remembered facts in this build: those parts of an entry stay open and
    // are retried once they are.
    p.undoer = std::make_unique<Undoer>(UndoJournal::shared(),
                                        Undoer::Services{&p.trash, nullptr, p.settings.get(), nullptr, &p.opener});
}

ConversationWiring::~ConversationWiring() = default;

void ConversationWiring::installTools()
{
    installConversationTools(ToolCatalogue::standard(), ActivityLog::shared());
}

void ConversationWiring::installToolHost()
{
    EngineSettings::shared().setToolHost(std::make_shared<RegistryToolHost>(
        ToolRegistry::shared(), [](const QString &token) { return RunRegistry::shared().context(token); }));
}

void ConversationWiring::installChatServices(std::function<bool()> panelShown)
{
    ChatServices &s = *ChatServices::standard();
    QPointer<FrontAppReader> front(m_parts->front.get());
    s.captureFront = [front] { return captureWith(front, FrontAppReader::FileSelection::Read); };
    s.panelPresenting = std::move(panelShown);
    Trash *trash = &m_parts->trash;
    s.trash = [trash](const QStringList &paths, UndoJournal &journal) { return FileActions::trash(paths, journal, *trash); };
    Undoer *undoer = m_parts->undoer.get();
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
    Trash *trash = &m_parts->trash;
    // A chat deleted from the history goes to the Trash, and Undo brings it back.
    s.history.deleteChat = [trash](const SavedChat &saved, UndoJournal &journal) {
        return ChatArchive::shared().moveToTrash(saved.id, QString::fromUtf8("Deleted chat \u201c%1\u201d").arg(saved.title),
                                                 *trash, journal);
    };
    QPointer<FrontAppReader> front(m_parts->front.get());
    s.captureFront = [front](bool withSelection) {
        return captureWith(front, withSelection ? FrontAppReader::FileSelection::Read : FrontAppReader::FileSelection::Skip);
    };
    X11FrontWindow *windows = m_parts->windows.get();
    s.frontPid = [windows]() -> std::optional<qint32> {
        if (!windows)
            return std::nullopt;
        const std::optional<FrontWindow> window = windows->activeWindow();
        return window ? std::optional<qint32>(window->pid) : std::nullopt;
    };
    s.frontIcon = [front](const FrontApp &app, int size) { return front ? front->icon(app, size) : QImage(); };
    s.accessibility = m_accessibility;
    // X11 lets any client read the screen; other sessions ask through a portal each time.
    s.screenCaptureAllowed = [] { return QGuiApplication::platformName() == QLatin1String("xcb"); };
    // A see-through overlay needs a compositing window manager; without one it would cover the
    // screens in black for a second.
    X11Connection *x11 = m_parts->x11.get();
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
