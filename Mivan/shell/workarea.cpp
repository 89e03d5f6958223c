#include "shell/workarea.h"

#include "work/agentlanes.h"
#include "work/agentlog.h"
#include "work/focusweek.h"
#include "work/keeptime.h"
#include "work/qml/workviews.h"
#include "work/workplan.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace mivel {
namespace {

const QUrl kPage(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkPage.qml"));

} // namespace

WorkArea::WorkArea(Parts parts)
    : m_parts(std::move(parts))
{
    // A tile's Open: the folder's file URL with the desktop's default app for folders.
    if (!m_parts.openFolder)
        m_parts.openFolder = [](const QString &path) {
            return QFileInfo(path).isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        };
    if (m_parts.settings && m_parts.agents.list && m_parts.agents.follow) {
        m_recorder = std::make_unique<QObject>();
        m_day = std::make_shared<work::AgentDay>(*m_parts.settings);
        m_parts.lanes = [day = m_day](const QDateTime &now) { return day->lanes(now); };
        m_seen = m_parts.agents.list();
        m_parts.agents.follow(m_recorder.get(), [this] { recordRuns(); });
    }
}

void WorkArea::recordRuns()
{
    const QList<AgentProcess> now = m_parts.agents.list();
    QList<AgentProcess> gone;
    for (const AgentProcess &agent : work::goneAgents(m_seen, now))
        if (agent.kind != QLatin1String("Mivel"))
            gone << agent;
    m_seen = now;
    const QDateTime at = m_parts.clock ? m_parts.clock() : QDateTime::currentDateTimeUtc();
    work::recordRuns(*m_parts.settings, gone, at);
    m_day->update(now, at);
}

WorkArea::~WorkArea()
{
    shutDown();
}

QList<work::WorkPage *> WorkArea::pages() const
{
    QList<work::WorkPage *> alive;
    for (const QPointer<work::WorkPage> &page : std::as_const(m_pages))
        if (page)
            alive << page.data();
    return alive;
}

QList<AreaDashboardPage> WorkArea::dashboardPages() const
{
    auto *self = const_cast<WorkArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("work");
    page.page = kPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        auto *model = new work::WorkPage(self->m_parts, owner);
        self->m_pages.removeAll(nullptr);
        self->m_pages << model;
        model->reload();
        return {{QStringLiteral("work"), QVariant::fromValue<QObject *>(model)}};
    };
    page.prepareEngine = [](QQmlEngine &engine) { work::prepareWorkPage(engine); };
    page.reload = [self] {
        if (self->m_shutDown)
            return;
        for (work::WorkPage *model : self->pages())
            model->reload();
    };
    page.reloading = [self] {
        for (work::WorkPage *model : self->pages())
            if (model->reloading())
                return true;
        return false;
    };
    // The coding agents waiting for the user, as the monitor has them now.
    page.badge = [self] {
        if (!self->m_parts.agents.list)
            return 0;
        int waiting = 0;
        for (const AgentProcess &agent : self->m_parts.agents.list())
            if (!agent.isWorking() && agent.kind != QLatin1String("Mivel"))
                ++waiting;
        return waiting;
    };
    return {page};
}

std::optional<std::pair<int, int>> WorkArea::bestStretch() const
{
    if (!m_parts.memory.week)
        return std::nullopt;
    const auto week = m_parts.memory.week();
    if (!week)
        return std::nullopt;
    return work::bestFocusStretch(week->first);
}

std::expected<QUuid, QString> WorkArea::keepFocusBlock(const QDateTime &start, int minutes) const
{
    if (!m_parts.journal || (!m_parts.calendar && !m_parts.settings))
        return std::unexpected(QStringLiteral("Mivel can't keep time in a calendar here."));
    const work::KeepTarget target = m_parts.calendar ? m_parts.calendar() : work::KeepTarget::fromSettings(*m_parts.settings);
    return work::keepTime(*m_parts.journal, target,
                          {QStringLiteral("Deep work"), start, minutes, QStringLiteral("Your strongest hours this week, kept by Mivel")});
}

QList<work::Project> WorkArea::startFolders(const QDateTime &now) const
{
    if (!m_parts.terminal)
        return {};
    QList<work::ProjectSeen> seen;
    // The week's screen time first, as the page lists the projects: a project the user spent
    // the week in ranks before one only the token logs know (and, without a folder, takes its
    // place among the four).
    if (m_parts.memory.week && (!m_parts.memory.on || m_parts.memory.on()))
        if (const auto week = m_parts.memory.week())
            for (const day::StatItem &time : work::weekProjectTime(week->first))
                seen << work::ProjectSeen{time.name, QString(), time.seconds / 3600.0};
    if (m_parts.agents.tokens)
        if (const auto tokens = m_parts.agents.tokens())
            for (const TokenUsage::ProjectUsage &p : tokens->projects)
                seen << work::ProjectSeen{p.path.isEmpty() ? p.name : QFileInfo(p.path).fileName(), p.path, 0, p.totals.total()};
    if (m_parts.agents.list)
        for (const AgentProcess &agent : m_parts.agents.list()) {
            if (agent.kind == QLatin1String("Mivel") || agent.folderPath.isEmpty())
                continue;
            seen << work::ProjectSeen{QFileInfo(agent.folderPath).fileName(), agent.folderPath, 0, 0, 1, agent.isWorking() ? 0 : 1};
        }
    QList<work::Project> found;
    for (const work::Project &project : work::projects(seen, now, 4))
        if (project.path && !project.path->isEmpty())
            found << project;
    return found;
}

QCoro::Task<std::expected<void, QString>> WorkArea::startAgent(QString path) const
{
    bool offered = false;
    for (const work::Project &project : startFolders(m_parts.clock ? m_parts.clock() : QDateTime::currentDateTimeUtc()))
        offered = offered || project.path == path;
    if (m_shutDown || !offered)
        co_return std::unexpected(QStringLiteral("That folder isn't offered any more."));
    auto starting = work::WorkPage::startClaude(m_parts.terminal, m_parts.locateClaude, path, QString());
    const std::expected<void, QString> started = co_await std::move(starting);
    if (!started)
        co_return std::unexpected(QStringLiteral("Claude Code didn't start: ") + started.error() + QLatin1Char('.'));
    co_return started;
}

void WorkArea::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_recorder.reset(); // no more recording
    if (m_day)
        m_day->flush();
    for (work::WorkPage *model : pages())
        model->waitForWork();
}

} // namespace mivel
