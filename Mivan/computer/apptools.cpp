#include "computer/apptools.h"

#include "agent/tools/toolarguments.h"
#include "app/undojournal.h"
#include "computer/desktopapps.h"

#include "platform/signalwait.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollEvery = 200ms;

// The name the user is asked about: the app's name, and its front window's title when another
// open app has the same name (two terminals), so the question says which one.
QString quitLabel(const RunningApp &app, const QList<RunningApp> &all)
{
    const QString label = appLabel(app);
    int same = 0;
    for (const RunningApp &other : all)
        same += appLabel(other) == label ? 1 : 0;
    const std::optional<AppWindow> window = frontWindow(app);
    if (same < 2 || !window || window->title.trimmed().isEmpty())
        return label;
    return QString::fromUtf8("%1 \u2014 %2").arg(label, window->title.trimmed());
}

QJsonObject stringProperty(const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

} // namespace

// ---- running_apps -------------------------------------------------------------------------

RunningAppsTool::RunningAppsTool(WindowControl &windows, qint32 ownPid)
    : MivanTool(ToolTraits{QStringLiteral("running_apps"), QStringLiteral("The apps open right now. Shown as a card."),
                           Risk::Safe, true})
    , m_windows(windows)
    , m_ownPid(ownPid)
{
}

QCoro::Task<std::expected<ToolReply, ToolError>> RunningAppsTool::run(ToolArguments arguments,
                                                                      ToolContext &context) const
{
    (void)arguments;
    if (const QString why = m_windows.unavailable(); !why.isEmpty())
        co_return std::unexpected(ToolError{why});
    const QList<RunningApp> apps = userApps(m_windows, m_ownPid);
    QStringList names;
    Card::ListCard list;
    list.title = QStringLiteral("Open apps");
    list.subtitle = QString::number(apps.size());
    list.symbol = QStringLiteral("square.grid.2x2.fill");
    for (const RunningApp &app : apps) {
        names << appLabel(app);
        Card::ListCard::Row row;
        row.title = appLabel(app);
        row.subtitle = app.active ? QStringLiteral("In front") : app.hidden() ? QStringLiteral("Hidden") : QString();
        row.icon.value = Card::ListCard::Icon::App{app.appId};
        if (app.installed)
            row.open = app.appId;
        list.rows << row;
    }
    if (context.showsCards()) {
        Card card{list};
        co_await context.show(std::move(card));
    }
    const QJsonObject reply{{QStringLiteral("apps"), QJsonArray::fromStringList(names)}};
    co_return jsonReply(reply);
}

// ---- quit_apps ----------------------------------------------------------------------------

QuitAppsTool::QuitAppsTool(WindowControl &windows, qint32 ownPid, std::chrono::milliseconds patience)
    : MivanTool(ToolTraits{QStringLiteral("quit_apps"),
                           QStringLiteral("Quit apps by name (asks first; apps keep their unsaved-changes prompts)."),
                           Risk::Change, false})
    , m_windows(windows)
    , m_ownPid(ownPid)
    , m_patience(patience)
{
}

QJsonObject QuitAppsTool::schema() const
{
    const QJsonObject properties{
        {QStringLiteral("apps"), QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                             {QStringLiteral("items"), stringProperty()}}}};
    return objectSchema(properties, {QStringLiteral("apps")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> QuitAppsTool::confirmation(const ToolArguments &arguments) const
{
    const QStringList names = stringListArg(QStringLiteral("apps"), arguments);
    bool any = false;
    for (const QString &name : names)
        any = any || !name.trimmed().isEmpty();
    if (!any)
        return std::unexpected(ToolError{QStringLiteral("Which apps?")});
    if (const QString why = m_windows.unavailable(); !why.isEmpty())
        return std::unexpected(ToolError{why});
    QStringList found;
    const QList<RunningApp> apps = userApps(m_windows, m_ownPid);
    for (const RunningApp &app : matchApps(names, apps))
        found << quitLabel(app, apps);
    if (found.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("None of those apps are open.")});
    ConfirmRequest request;
    request.title = found.size() == 1 ? QStringLiteral("Quit %1?").arg(found.first())
                                      : QStringLiteral("Quit %1 apps?").arg(found.size());
    request.items = found;
    request.confirmLabel = QStringLiteral("Quit");
    return std::optional<ConfirmRequest>(request);
}

QCoro::Task<std::expected<ToolReply, ToolError>> QuitAppsTool::run(ToolArguments arguments, ToolContext &context) const
{
    if (const QString why = m_windows.unavailable(); !why.isEmpty())
        co_return std::unexpected(ToolError{why});
    const QList<RunningApp> apps = userApps(m_windows, m_ownPid);
    QList<RunningApp> matches = matchApps(stringListArg(QStringLiteral("apps"), arguments), apps);
    // Only what the user saw and agreed to is quit, even if another app matches now.
    if (const std::optional<ConfirmRequest> approved = context.approvedRequest()) {
        QList<RunningApp> agreed;
        for (const RunningApp &app : matches)
            if (approved->items.contains(quitLabel(app, apps)))
                agreed << app;
        matches = agreed;
    }
    for (const RunningApp &app : matches)
        m_windows.closeWindows(app.pid);

    // An app may keep its windows open to ask about unsaved work, or refuse: only those whose
    // windows are all gone count as quit.
    QSet<qint32> open;
    for (const RunningApp &app : matches)
        open.insert(app.pid);
    QElapsedTimer waited;
    waited.start();
    while (!open.isEmpty()) {
        QSet<qint32> still;
        for (const RunningApp &app : m_windows.runningApps())
            if (open.contains(app.pid))
                still.insert(app.pid);
        open = still;
        if (open.isEmpty() || std::chrono::milliseconds(waited.elapsed()) >= m_patience)
            break;
        co_await sleepFor(kPollEvery);
    }

    QStringList quit;
    QStringList stillOpen;
    QList<UndoJournal::Reopen> reopen;
    for (const RunningApp &app : matches) {
        if (open.contains(app.pid)) {
            stillOpen << quitLabel(app, apps);
            continue;
        }
        quit << quitLabel(app, apps);
        if (app.installed)
            reopen << UndoJournal::Reopen{QString(), app.appId};
    }
    const QString title = QStringLiteral("Quit %1 app%2").arg(quit.size()).arg(quit.size() == 1 ? QString() : QStringLiteral("s"));
    std::optional<QUuid> undo;
    if (!reopen.isEmpty()) {
        undo = context.journal().recordReopen(title, reopen);
        context.madeUndoEntry(*undo);
    }
    QString detail = quit.join(QStringLiteral(", "));
    if (!stillOpen.isEmpty()) {
        const QString note = QStringLiteral("Still open (it may be asking to save): %1").arg(stillOpen.join(QStringLiteral(", ")));
        detail = detail.isEmpty() ? note : detail + QStringLiteral(". ") + note;
    }
    Card done{Card::Done{title, detail, undo, {}}};
    co_await context.show(std::move(done));
    QJsonObject reply{{QStringLiteral("quit"), QJsonArray::fromStringList(quit)}};
    if (!stillOpen.isEmpty())
        reply.insert(QStringLiteral("still_open"), QJsonArray::fromStringList(stillOpen));
    co_return jsonReply(reply);
}

// ---- hide_other_apps ----------------------------------------------------------------------

HideOtherAppsTool::HideOtherAppsTool(WindowControl &windows, qint32 ownPid)
    : MivanTool(ToolTraits{QStringLiteral("hide_other_apps"),
                           QStringLiteral("Hide every app except the one in front (or one named), to clear the screen."),
                           Risk::Safe, false})
    , m_windows(windows)
    , m_ownPid(ownPid)
{
}

QJsonObject HideOtherAppsTool::schema() const
{
    const QJsonObject properties{{QStringLiteral("keep"), stringProperty(QStringLiteral("App to keep visible."))}};
    return objectSchema(properties);
}

QCoro::Task<std::expected<ToolReply, ToolError>> HideOtherAppsTool::run(ToolArguments arguments,
                                                                        ToolContext &context) const
{
    (void)context;
    if (const QString why = m_windows.unavailable(); !why.isEmpty())
        co_return std::unexpected(ToolError{why});
    const std::optional<QString> keep = stringArg(QStringLiteral("keep"), arguments);
    QStringList hidden;
    for (const RunningApp &app : userApps(m_windows, m_ownPid)) {
        if (app.active)
            continue;
        if (keep && (app.name.contains(*keep, Qt::CaseInsensitive) || app.appId.contains(*keep, Qt::CaseInsensitive))) {
            m_windows.activate(app.pid);
            continue;
        }
        if (app.hidden())
            continue;
        if (m_windows.hide(app.pid))
            hidden << appLabel(app);
    }
    const QJsonObject reply{{QStringLiteral("hidden"), QJsonArray::fromStringList(hidden)}};
    co_return jsonReply(reply);
}

} // namespace mivel
