#include "computer/workspaces.h"

#include "agent/tools/toolarguments.h"
#include "app/undoservices.h"
#include "computer/desktopapps.h"
#include "memory/insights/relativedaytime.h"
#include "platform/windowcontrol.h"

#include "platform/signalwait.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace mivel {
namespace {

const QString kSymbol = QStringLiteral("rectangle.3.group.fill");
const QString kTint = QStringLiteral("#0EA5E9");

QJsonObject nameSchema(bool required)
{
    const QJsonObject properties{{QStringLiteral("name"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}};
    return MivanTool::objectSchema(properties, required ? QStringList{QStringLiteral("name")} : QStringList{});
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

QStringList Workspace::appNames() const
{
    QStringList names;
    for (const Window &window : windows)
        if (!names.contains(window.app))
            names << window.app;
    return names;
}

// ---- the store ----------------------------------------------------------------------------

WorkspaceStore::WorkspaceStore(QString file)
    : m_store(std::move(file), QList<Workspace>{}, StoreFormat{json::DateForm::SecondsSince2001, FileMode::OwnerOnly})
{
}

QList<Workspace> WorkspaceStore::all() const
{
    return m_store.value();
}

std::expected<void, QString> WorkspaceStore::save(Workspace workspace)
{
    return m_store.update([&](QList<Workspace> &list) {
        list.removeIf([&](const Workspace &old) { return old.name.compare(workspace.name, Qt::CaseInsensitive) == 0; });
        list << workspace;
    });
}

std::optional<Workspace> WorkspaceStore::find(const QString &name) const
{
    const QList<Workspace> list = all();
    for (const Workspace &workspace : list)
        if (workspace.name.compare(name, Qt::CaseInsensitive) == 0)
            return workspace;
    for (const Workspace &workspace : list)
        if (workspace.name.contains(name, Qt::CaseInsensitive))
            return workspace;
    return std::nullopt;
}

// ---- capture ------------------------------------------------------------------------------

QStringList processDocuments(qint32 pid)
{
    QStringList documents;
    if (pid <= 0)
        return documents;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return documents;
    const QList<QByteArray> arguments = file.read(64 * 1024).split('\0');
    const QString folder = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
    // The first argument is the program itself; options are no documents.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = QString::fromLocal8Bit(arguments.at(i));
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.startsWith(QLatin1String("file://")))
            path = QUrl(argument).toLocalFile();
        else if (!QDir::isAbsolutePath(argument)) {
            if (folder.isEmpty())
                continue;
            path = QDir(folder).absoluteFilePath(argument);
        }
        const QFileInfo info(path);
        if (info.isFile() && !info.isExecutable() && !documents.contains(info.absoluteFilePath()))
            documents << info.absoluteFilePath();
    }
    return documents;
}

QList<Workspace::Window> captureApp(const RunningApp &app)
{
    QList<Workspace::Window> windows;
    const QStringList documents = processDocuments(app.pid);
    for (const AppWindow &window : app.windows) {
        if (windows.size() == WorkspaceStore::kWindowsPerApp)
            break;
        Workspace::Window entry;
        entry.app = app.name;
        entry.bundleID = app.appId;
        if (windows.size() < documents.size())
            entry.document = documents.at(windows.size());
        if (!window.frame.isEmpty())
            entry.frame = QList<double>{double(window.frame.x()), double(window.frame.y()), double(window.frame.width()),
                                        double(window.frame.height())};
        windows << entry;
    }
    if (windows.isEmpty())
        windows << Workspace::Window{app.name, app.appId, std::nullopt, std::nullopt};
    return windows;
}

// ---- save_workspace -----------------------------------------------------------------------

SaveWorkspaceTool::SaveWorkspaceTool(std::shared_ptr<WorkspaceStore> store, WindowControl *windows, qint32 ownPid,
                                     TabReader tabs)
    : MivanTool(ToolTraits{QStringLiteral("save_workspace"),
                           QStringLiteral("Save what's open now (apps, their documents and window positions, browser "
                                          "tabs) as a named workspace to reopen later."),
                           Risk::Safe, false})
    , m_store(std::move(store))
    , m_windows(windows)
    , m_ownPid(ownPid)
    , m_tabs(std::move(tabs))
{
}

QJsonObject SaveWorkspaceTool::schema() const
{
    return nameSchema(true);
}

QCoro::Task<std::expected<ToolReply, ToolError>> SaveWorkspaceTool::run(ToolArguments arguments,
                                                                        ToolContext &context) const
{
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    if (!name)
        co_return std::unexpected(ToolError{QStringLiteral("Name the workspace.")});

    Workspace workspace;
    workspace.name = *name;
    QString unseen;
    if (!m_windows)
        unseen = QStringLiteral("Mivel can't see the desktop's windows here.");
    else
        unseen = m_windows->unavailable();
    if (unseen.isEmpty()) {
        for (const RunningApp &app : userApps(*m_windows, m_ownPid))
            if (!app.hidden())
                workspace.windows << captureApp(app);
    }
    if (m_tabs) {
        const std::optional<QStringList> tabs = co_await m_tabs();
        if (tabs)
            workspace.tabs = *tabs;
    }
    if (!unseen.isEmpty() && workspace.tabs.isEmpty())
        co_return std::unexpected(ToolError{unseen});
    workspace.saved = QDateTime::currentDateTimeUtc();

    const auto saved = m_store->save(workspace);
    if (!saved)
        co_return std::unexpected(ToolError{QStringLiteral("The workspace wasn't saved: %1").arg(saved.error())});

    QStringList apps = workspace.appNames();
    std::sort(apps.begin(), apps.end());
    QStringList documents;
    for (const Workspace::Window &window : workspace.windows)
        if (window.document)
            documents << *window.document;
    QString detail = QStringLiteral("%1 apps, %2 documents, %3 tabs").arg(apps.size()).arg(documents.size()).arg(workspace.tabs.size());
    if (!unseen.isEmpty())
        detail += QStringLiteral(" (no apps: %1)").arg(unseen);
    Card done{Card::Done{QString::fromUtf8("Saved \u201c%1\u201d").arg(workspace.name), detail, std::nullopt, {}}};
    co_await context.show(std::move(done));
    const QJsonObject reply{{QStringLiteral("apps"), QJsonArray::fromStringList(apps)},
                            {QStringLiteral("documents"), QJsonArray::fromStringList(documents)},
                            {QStringLiteral("saved"), workspace.name},
                            {QStringLiteral("tabs"), int(workspace.tabs.size())}};
    co_return jsonReply(reply);
}

// ---- open_workspace -----------------------------------------------------------------------

OpenWorkspaceTool::OpenWorkspaceTool(std::shared_ptr<WorkspaceStore> store, WindowControl *windows, AppOpener &opener,
                                     qint32 ownPid, std::chrono::milliseconds settle)
    : MivanTool(ToolTraits{QStringLiteral("open_workspace"),
                           QStringLiteral("Reopen a saved workspace: its apps, documents and tabs, put back where they "
                                          "were. Without a name, lists the saved ones."),
                           Risk::Safe, false})
    , m_store(std::move(store))
    , m_windows(windows)
    , m_opener(opener)
    , m_ownPid(ownPid)
    , m_settle(settle)
{
}

QJsonObject OpenWorkspaceTool::schema() const
{
    return nameSchema(false);
}

Card::ListCard::Row OpenWorkspaceTool::row(const Workspace &workspace, const QDateTime &now)
{
    Card::ListCard::Row row;
    row.title = workspace.name;
    row.subtitle = QStringLiteral("%1 apps · %2 tabs · saved %3")
                       .arg(workspace.appNames().size())
                       .arg(workspace.tabs.size())
                       .arg(relativeDayTime(workspace.saved, now));
    row.icon.value = Card::ListCard::Icon::Symbol{kSymbol, kTint};
    return row;
}

void OpenWorkspaceTool::restoreFrames(const Workspace &workspace) const
{
    if (!m_windows || !m_windows->unavailable().isEmpty())
        return;
    const QList<RunningApp> apps = userApps(*m_windows, m_ownPid);
    // Each app's saved frames go to its windows in order: the first saved frame to its front
    // window, the second to the next, and so on.
    QHash<QString, int> taken;
    for (const Workspace::Window &saved : workspace.windows) {
        if (!saved.frame || saved.frame->size() != 4 || saved.bundleID.isEmpty())
            continue;
        const QList<double> &f = *saved.frame;
        bool finite = true;
        for (double v : f)
            finite = finite && std::isfinite(v) && std::fabs(v) < 1e6;
        if (!finite || f[2] < 1 || f[3] < 1)
            continue;
        const auto app = std::find_if(apps.begin(), apps.end(),
                                      [&](const RunningApp &a) { return a.appId == saved.bundleID; });
        if (app == apps.end())
            continue;
        const int index = taken.value(saved.bundleID, 0);
        taken.insert(saved.bundleID, index + 1);
        if (index >= app->windows.size())
            continue;
        const QRect frame(int(std::lround(f[0])), int(std::lround(f[1])), int(std::lround(f[2])), int(std::lround(f[3])));
        m_windows->setFrame(app->windows.at(index).id, frame);
    }
}

QCoro::Task<std::expected<ToolReply, ToolError>> OpenWorkspaceTool::run(ToolArguments arguments,
                                                                        ToolContext &context) const
{
    const QList<Workspace> list = m_store->all();
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    QStringList names;
    for (const Workspace &workspace : list)
        names << workspace.name;
    if (!name) {
        Card::ListCard card;
        card.title = QStringLiteral("Workspaces");
        card.subtitle = QString::number(list.size());
        card.symbol = kSymbol;
        const QDateTime now = QDateTime::currentDateTime();
        for (const Workspace &workspace : list)
            card.rows << row(workspace, now);
        Card shown{card};
        co_await context.show(std::move(shown));
        const QJsonObject reply{{QStringLiteral("workspaces"), QJsonArray::fromStringList(names)}};
        co_return jsonReply(reply);
    }
    const std::optional<Workspace> found = m_store->find(*name);
    if (!found)
        co_return std::unexpected(ToolError{QStringLiteral("There's no workspace called %1. Saved: %2.")
                                                .arg(*name, names.join(QStringLiteral(", ")))});
    const Workspace workspace = *found;

    // Apps already running aren't started again unless a document is to open in them.
    QSet<QString> running;
    if (m_windows && m_windows->unavailable().isEmpty())
        for (const RunningApp &app : userApps(*m_windows, m_ownPid))
            running.insert(app.appId);
    QStringList notOpened;
    QSet<QString> started;
    for (const Workspace::Window &window : workspace.windows) {
        if (window.bundleID.isEmpty())
            continue;
        if (window.document && QFileInfo(*window.document).isFile()) {
            const UndoJournal::Reopen what{*window.document, window.bundleID};
            auto opened = co_await m_opener.reopen(what);
            if (opened) {
                started.insert(window.bundleID);
                continue;
            }
        }
        if (running.contains(window.bundleID) || started.contains(window.bundleID))
            continue;
        const UndoJournal::Reopen what{QString(), window.bundleID};
        auto opened = co_await m_opener.reopen(what);
        if (opened)
            started.insert(window.bundleID);
        else if (!notOpened.contains(window.app.isEmpty() ? window.bundleID : window.app))
            notOpened << (window.app.isEmpty() ? window.bundleID : window.app);
    }
    int tabs = 0;
    for (const QString &tab : workspace.tabs) {
        // Only web pages: a saved "tab" can't start a program or open a local file.
        if (!isWebAddress(tab)) {
            notOpened << tab;
            continue;
        }
        const UndoJournal::Reopen what{tab, std::nullopt};
        auto opened = co_await m_opener.reopen(what);
        if (opened)
            ++tabs;
        else
            notOpened << tab;
    }

    if (m_settle.count() > 0)
        co_await sleepFor(m_settle);
    restoreFrames(workspace);

    QJsonObject reply{{QStringLiteral("apps"), QJsonArray::fromStringList(workspace.appNames())},
                      {QStringLiteral("opened"), workspace.name},
                      {QStringLiteral("tabs"), tabs}};
    if (!notOpened.isEmpty())
        reply.insert(QStringLiteral("not_opened"), QJsonArray::fromStringList(notOpened));
    co_return jsonReply(reply);
}

} // namespace mivel
