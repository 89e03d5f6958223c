#include "work/workpage.h"

#include "work/agentlanes.h"
#include "work/agenttoday.h"
#include "work/focusweek.h"
#include "work/projecttile.h"
#include "work/workglyphs.h"
#include "work/workprompts.h"

#include "app/log.h"
#include "app/wallclock.h"
#include "app/undojournal.h"
#include "app/settingsstore.h"
#include "app/calendarfolders.h"
#include "mail/maillinks.h"
#include "monitor/devservers.h"
#include "platform/procfs.h"
#include "platform/qtclipboardwriter.h"
#include "platform/terminallauncher.h"
#include "work/agentlog.h"
#include "work/agentsessions.h"

#include "codingagents/claudelimits.h"
#include "healthcoach/readiness.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdlib>

namespace mivel::work {
namespace {

const QString kRulesKey = QStringLiteral("work.rules");
const QString kUnreadableKey = QStringLiteral("work.rules.unreadable");
const QString kDoneKey = QStringLiteral("work.doneToday");
const QString kRangeKey = QStringLiteral("work.range");
constexpr int kMostDone = 40;
constexpr qint64 kGitFresh = 30; // seconds a repository's state is kept
constexpr qint64 kGitHubRetry = 300; // seconds before a failed code feed is read again

QString portsText(const QList<int> &ports)
{
    QStringList texts;
    for (const int port : ports)
        texts << QString::number(port);
    return texts.join(QStringLiteral(", "));
}

QString agentState(const AgentProcess &agent, double now)
{
    if (agent.isWorking())
        return QStringLiteral("working");
    return QStringLiteral("waiting for you · ") + durationText(std::max(0.0, now - agent.status.since));
}

} // namespace

WorkPage::WorkPage(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_pool(std::make_unique<QThreadPool>())
    , m_timer(new QTimer(this))
{
    m_pool->setMaxThreadCount(1);
    m_timer->setInterval(std::max(m_services.refreshEvery, 1000));
    connect(m_timer, &QTimer::timeout, this, &WorkPage::reload);
    if (m_services.agents.follow)
        m_services.agents.follow(this, [this] { build(); });
    // A sign-in made or forgotten elsewhere: the Connectors part is drawn again.
    if (m_services.connectors.follow)
        m_services.connectors.follow(this, [this] { emit changed(); });
    if (m_services.settings && m_services.settings->doubleValue(kRangeKey) == 30)
        m_range = 30;
    // The dashboard read the week again: the Focus part follows, the 30 days are read again.
    if (m_services.memory.follow)
        m_services.memory.follow(this, [this] {
            if (m_range == 30 && m_onScreen)
                loadMonth();
            build();
        });
}

WorkPage::~WorkPage()
{
    m_gone = true;
    setOnScreen(false);
    waitForWork();
}

void WorkPage::waitForWork()
{
    m_timer->stop();
    m_pool->waitForDone();
}

QDateTime WorkPage::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void WorkPage::setOnScreen(bool on)
{
    if (on == m_onScreen)
        return;
    m_onScreen = on;
    if (m_services.agents.watch)
        m_services.agents.watch(on);
    if (on) {
        if (m_range == 30)
            loadMonth();
        reload();
        m_timer->start();
    } else {
        m_timer->stop();
        // What was kept from the card is the card's while it is on screen (the journal keeps the undo).
        m_kept.clear();
        m_timeProblem.clear();
        m_blocked.reset();
        m_focusProblem.clear();
    }
    if (!m_gone)
        emit onScreenChanged();
}

void WorkPage::reload()
{
    if (m_gone)
        return;
    loadPromises();
    loadEvents();
    loadIssues();
    loadGitHub();
    startWork();
    build();
}

void WorkPage::loadIssues()
{
    if (!m_services.issues || m_issuesLoading)
        return;
    m_issuesLoading = true;
    auto load = [](QPointer<WorkPage> self, std::function<QCoro::Task<QList<Item>>(QDateTime)> issues,
                   QDateTime at) -> QCoro::Task<> {
        QList<Item> found = co_await issues(at);
        if (!self || self->m_gone)
            co_return;
        self->m_issuesLoading = false;
        self->m_issues = std::move(found);
        self->build();
    };
    QCoro::connect(load(QPointer<WorkPage>(this), m_services.issues, now()), this, [] {});
}

void WorkPage::loadGitHub()
{
    // Read while on screen, one read at a time; after a failure, again five minutes later (the
    // feed itself keeps a good answer five minutes).
    if (!m_services.github || !m_onScreen || m_githubLoading)
        return;
    const QDateTime at = now();
    if (m_githubFailedAt.isValid() && std::abs(m_githubFailedAt.secsTo(at)) < kGitHubRetry)
        return;
    m_githubLoading = true;
    auto load = [](QPointer<WorkPage> self, std::function<QCoro::Task<GitHubFeed::Result>(QDateTime)> github,
                   QDateTime at) -> QCoro::Task<> {
        GitHubFeed::Result result = co_await github(at);
        if (!self || self->m_gone)
            co_return;
        self->m_githubLoading = false;
        self->m_githubFailedAt = result ? QDateTime() : self->now();
        // A read that failed on the way (no answer, no data) leaves a good feed on the card, marked
        // as not refreshed; signed out or gone replaces it.
        const bool keep = !result && result.error().kind == GitHubFeed::Problem::Kind::Failed && self->m_github && *self->m_github;
        if (!keep)
            self->m_github = std::move(result);
        self->build();
        emit self->codeChanged();
    };
    QCoro::connect(load(QPointer<WorkPage>(this), m_services.github, at), this, [] {});
}

void WorkPage::loadEvents()
{
    if (!m_services.events || m_eventsLoading)
        return;
    m_eventsLoading = true;
    // Wide enough that the meetings stay right between two loads, and to the day's end for the
    // free time.
    const QDateTime at = now();
    const QDateTime local = at.toLocalTime();
    const QDateTime dayEnd(local.date().addDays(1), QTime(0, 0), local.timeZone());
    const QDateTime until = std::max(at.addSecs(2 * 3600), dayEnd);
    // From 08:00 on, for the day strip's meetings earlier today.
    const QDateTime from = std::min(at.addSecs(-3600), local.date().startOfDay(local.timeZone()).addSecs(8 * 3600));
    auto load = [](QPointer<WorkPage> self, std::function<QCoro::Task<brief::Events>(QDateTime, QDateTime)> events,
                   QDateTime from, QDateTime to) -> QCoro::Task<> {
        brief::Events found = co_await events(from, to);
        if (!self || self->m_gone)
            co_return;
        self->m_eventsLoading = false;
        self->m_events = std::move(found.events);
        self->m_calendarBlocked = found.blocked;
        self->build();
    };
    QCoro::connect(load(QPointer<WorkPage>(this), m_services.events, from, until), this, [] {});
}

void WorkPage::loadPromises()
{
    if (!m_services.promises || m_promising)
        return;
    m_promising = true;
    const QDateTime since = now().addDays(-14);
    QPointer<WorkPage> self(this);
    auto load = [](QPointer<WorkPage> self, std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> promises,
                   QDateTime since) -> QCoro::Task<> {
        QList<brief::Promise> found = co_await promises(since);
        if (!self || self->m_gone)
            co_return;
        QList<brief::Promise> work;
        for (const brief::Promise &p : std::as_const(found))
            if (p.resolvedArea() == brief::PromiseArea::Work)
                work << p;
        self->m_promising = false;
        self->m_promises = std::move(work);
        self->build();
    };
    QCoro::connect(load(self, m_services.promises, since), this, [] {});
}

void WorkPage::startWork()
{
    if (m_working) {
        m_again = true;
        return;
    }
    m_working = true;
    const QDateTime at = now();
    const double nowSeconds = double(at.toMSecsSinceEpoch()) / 1000.0;
    // The folders whose repositories are looked at: the agents', the servers' (found on the
    // worker) and the token logs' of the week.
    QStringList folders;
    const QList<AgentProcess> agents = m_services.agents.list ? m_services.agents.list() : QList<AgentProcess>();
    QList<std::pair<std::int32_t, std::pair<double, QString>>> waiting;
    for (const AgentProcess &agent : agents) {
        if (!agent.folderPath.isEmpty())
            folders << agent.folderPath;
        // What each agent said last, working or waiting (this app's own runs aside).
        if (agent.kind != QLatin1String("Mivel"))
            waiting.push_back({agent.pid, {agent.started, agent.folderPath}});
    }
    if (m_services.agents.tokens)
        if (const auto tokens = m_services.agents.tokens())
            for (const TokenUsage::ProjectUsage &p : tokens->projects)
                if (!p.path.isEmpty())
                    folders << p.path;
    QHash<QString, std::optional<GitState>> kept;
    for (auto it = m_found.git.begin(); it != m_found.git.end(); ++it)
        if (m_gitAt.value(it.key()).secsTo(at) < kGitFresh)
            kept.insert(it.key(), it.value());
    DevServerWatch *servers = m_services.servers;
    const QString git = m_services.git;
    const QString home = m_services.home;
    const std::chrono::milliseconds timeout = m_services.gitTimeout;
    auto *done = new QFutureWatcher<Found>(this);
    connect(done, &QFutureWatcher<Found>::finished, this, [this, done, at] {
        Found found = done->result();
        done->deleteLater();
        m_working = false;
        for (auto it = found.git.begin(); it != found.git.end(); ++it)
            if (!m_found.git.contains(it.key()) || !m_gitAt.contains(it.key()) || m_gitAt.value(it.key()).secsTo(at) >= kGitFresh)
                m_gitAt.insert(it.key(), at);
        m_found = std::move(found);
        m_servers = m_found.servers;
        m_loaded = true;
        build();
        if (m_again) {
            m_again = false;
            startWork();
        }
    });
    done->setFuture(QtConcurrent::run(m_pool.get(), [servers, folders, kept, git, home, timeout, waiting, nowSeconds] {
        Found found;
        if (servers)
            found.servers = servers->scan(nowSeconds);
        QStringList all = folders;
        for (const DevServer &server : std::as_const(found.servers))
            if (server.folder)
                all << *server.folder;
        for (const QString &folder : std::as_const(all)) {
            if (found.roots.contains(folder))
                continue;
            const std::optional<QString> root = gitRoot(folder);
            found.roots.insert(folder, root.value_or(QString()));
            if (!root || found.git.contains(*root))
                continue;
            if (kept.contains(*root))
                found.git.insert(*root, kept.value(*root));
            else
                found.git.insert(*root, readGitState(*root, git, timeout));
        }
        for (const auto &[pid, agent] : waiting)
            if (const std::optional<QString> said = lastSaid(home, agent.second)) {
                found.said.insert(pid, *said);
                found.saidFor.insert(pid, agent.first);
            }
        return found;
    }));
}

void WorkPage::build()
{
    if (m_gone)
        return;
    // One moment for the whole build: the queue, its ages and the projects' texts agree.
    const QDateTime at = now();
    m_builtAt = at;
    m_agents = m_services.agents.list ? m_services.agents.list() : QList<AgentProcess>();

    // The projects: the token logs' folders, the agents' and the servers', each under its
    // repository's name when it is in one.
    const auto repoOf = [this](const QString &folder) -> QString {
        const QString root = m_found.roots.value(folder);
        return root.isEmpty() ? folder : root;
    };
    const auto nameOf = [](const QString &path) { return QFileInfo(path).fileName(); };
    // The week from the screen memory, read once a build: the projects' hours and the Focus part.
    const bool memoryOn = m_services.memory.week && (!m_services.memory.on || m_services.memory.on());
    const std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> week =
        memoryOn ? m_services.memory.week() : std::nullopt;
    // The screen time first: its names are the ones the user saw the week under.
    QList<ProjectSeen> seen;
    if (week)
        for (const day::StatItem &time : weekProjectTime(week->first))
            seen << ProjectSeen{time.name, QString(), time.seconds / 3600.0};
    m_projectDays = week ? hoursByDay(week->first) : QHash<QString, QList<double>>();
    if (m_services.agents.tokens)
        if (const auto tokens = m_services.agents.tokens())
            for (const TokenUsage::ProjectUsage &p : tokens->projects) {
                const QString path = p.path.isEmpty() ? QString() : repoOf(p.path);
                seen << ProjectSeen{path.isEmpty() ? p.name : nameOf(path), path, 0, p.totals.total()};
            }
    for (const AgentProcess &agent : std::as_const(m_agents)) {
        if (agent.kind == QLatin1String("Mivel") || agent.folderPath.isEmpty() || agent.folder.isEmpty())
            continue;
        const QString path = repoOf(agent.folderPath);
        seen << ProjectSeen{nameOf(path), path, 0, 0, 1, agent.isWorking() ? 0 : 1};
    }
    for (const DevServer &server : std::as_const(m_servers)) {
        if (!server.folder)
            continue;
        const QString root = m_found.roots.value(*server.folder);
        if (root.isEmpty())
            continue; // a server outside a repository is no project
        seen << ProjectSeen{nameOf(root), root};
    }
    QList<Project> list = projects(seen, at);
    for (Project &project : list) {
        if (!project.path)
            continue;
        const auto state = m_found.git.value(*project.path);
        if (!state)
            continue;
        project.branch = state->branch;
        project.changed = state->changed;
        project.lastCommit = state->subject;
        project.committed = state->committed;
        if (state->committed && (!project.last || *project.last < *state->committed))
            project.last = state->committed;
    }
    m_projects = list;

    Inputs inputs;
    inputs.now = at;
    inputs.agents = m_agents;
    inputs.events = m_events;
    inputs.waiting = m_services.waiting ? m_services.waiting() : QList<LooseEnd>();
    inputs.promises = m_promises;
    inputs.projects = m_projects;
    inputs.issues = m_issues;
    if (m_github && *m_github)
        for (const GitHubFeed::PR &pr : (*m_github)->review)
            inputs.issues << GitHubFeed::reviewItem(pr, at);
    const Rules rules = m_services.settings ? withoutPast(loadRules(*m_services.settings), at) : Rules();
    m_items = queue(inputs, rules); // the skips stand: the next move is the skip count's place in the new queue
    buildTime(at);
    const QList<AgentLane> lanes = m_services.lanes ? m_services.lanes(at)
                                   : m_services.settings ? loadLanes(*m_services.settings, at)
                                                         : QList<AgentLane>();
    readLimits(at, lanes);
    m_lanes = m_services.lanes || m_services.settings ? swimlanes(lanes, at, m_services.timeText) : QVariantMap();
    m_runs.clear();
    const QList<AgentRun> runs = m_services.settings ? loadRuns(*m_services.settings, at) : QList<AgentRun>();
    m_runCount = int(runs.size());
    for (const AgentRun &run : runs.mid(0, 6))
        m_runs << QVariantMap{{QStringLiteral("id"), run.id()},
                              {QStringLiteral("kind"), plainName(run.kind)},
                              {QStringLiteral("folder"), plainName(run.folder.isEmpty() ? QStringLiteral("an unknown folder") : run.folder)},
                              {QStringLiteral("text"), runText(run, m_services.timeText)}};
    QList<AgentProcess> running;
    for (const AgentProcess &agent : std::as_const(m_agents))
        if (agent.kind != QLatin1String("Mivel"))
            running << agent;
    m_today.insert(QStringLiteral("live"), livePills(running, runs, at, m_services.timeText));
    if (!runs.isEmpty())
        m_today.insert(QStringLiteral("shown"), true);
    buildFocus(at, memoryOn, week);
    emit changed();
}

void WorkPage::setRange(int days)
{
    const int range = days == 30 ? 30 : 7;
    if (m_services.settings)
        m_services.settings->setValue(kRangeKey, range);
    if (range == m_range)
        return;
    m_range = range;
    if (m_range == 30)
        loadMonth();
    build();
}

void WorkPage::loadMonth()
{
    if (m_gone || !m_services.memory.sessions || (m_services.memory.on && !m_services.memory.on()))
        return;
    if (m_monthLoading) {
        m_monthAgain = true;
        return;
    }
    const day::SessionReader read = m_services.memory.sessions();
    if (!read)
        return;
    m_monthLoading = true;
    const QDateTime at = now();
    auto *done = new QFutureWatcher<QList<day::WorkDay>>(this);
    connect(done, &QFutureWatcher<QList<day::WorkDay>>::finished, this, [this, done] {
        QList<day::WorkDay> days = done->result();
        done->deleteLater();
        m_monthLoading = false;
        if (m_gone)
            return;
        // The 60 days: the older 30 are the span before.
        const qsizetype split = std::max<qsizetype>(0, days.size() - 30);
        m_month = std::pair{days.mid(split), days.mid(0, split)};
        if (m_monthAgain) {
            m_monthAgain = false;
            loadMonth();
        }
        build();
    });
    done->setFuture(QtConcurrent::run(m_pool.get(), [read, list = m_services.memory.distractions, at] {
        return day::lastDays(60, at, read, list);
    }));
}

void WorkPage::buildFocus(const QDateTime &at, bool memoryOn,
                          const std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> &week)
{
    QVariantMap focus;
    const std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> &span = m_range == 30 ? m_month : week;
    m_stretch.reset();
    if (!memoryOn) {
        focus.insert(QStringLiteral("state"), QStringLiteral("memoryOff"));
    } else if (!span) {
        focus.insert(QStringLiteral("state"), QStringLiteral("loading"));
        focus.insert(QStringLiteral("loadingText"), m_range == 30 ? QStringLiteral("Reading 30 days from memory…")
                                                                  : QStringLiteral("Reading your week from memory…"));
    } else {
        FocusInput input;
        input.days = span->first;
        input.before = span->second;
        input.span = m_range;
        input.projects = m_projects;
        input.now = at;
        focus = focusMap(input);
        const bool empty = focus.value(QStringLiteral("empty")).toBool();
        focus.insert(QStringLiteral("state"), empty ? QStringLiteral("empty") : QStringLiteral("focus"));
        if (!empty)
            m_stretch = bestFocusStretch(span->first);
    }
    focus.insert(QStringLiteral("canBlock"), m_services.journal != nullptr && m_stretch.has_value());
    focus.insert(QStringLiteral("kept"), m_blocked.has_value());
    focus.insert(QStringLiteral("canUndo"), m_blocked.has_value() && bool(m_services.undo));
    focus.insert(QStringLiteral("problem"), m_focusProblem);
    m_focus = focus;
}

bool WorkPage::blockStretch()
{
    if (!m_services.journal || !m_stretch || m_blocked)
        return false;
    const auto [from, to] = *m_stretch;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate tomorrow = now().toTimeZone(zone).date().addDays(1);
    const std::optional<QDateTime> start = wallClockTime(tomorrow, QTime(from, 0), zone);
    if (!start)
        return false;
    const KeepTarget target = m_services.calendar ? m_services.calendar()
                              : m_services.settings ? KeepTarget::fromSettings(*m_services.settings)
                                                    : KeepTarget{};
    const QString why = m_range == 30 ? QStringLiteral("Your strongest hours of the last 30 days, kept by Mivel")
                                      : QStringLiteral("Your strongest hours this week, kept by Mivel");
    const std::expected<QUuid, QString> kept = keepTime(*m_services.journal, target, {QStringLiteral("Deep work"), *start, (to - from) * 60, why});
    if (!kept) {
        m_focusProblem = kept.error();
        build();
        return false;
    }
    m_blocked = *kept;
    m_focusProblem.clear();
    loadEvents(); // the new event comes back with the calendar
    build();
    return true;
}

void WorkPage::undoBlock()
{
    if (!m_blocked || !m_services.undo)
        return;
    QCoro::connect(undoBlockNow(*m_blocked), this, [] {});
}

QCoro::Task<> WorkPage::undoBlockNow(QUuid entry)
{
    QPointer<WorkPage> self(this);
    auto undoing = m_services.undo(entry);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self || self->m_gone)
        co_return;
    if (problem) {
        m_focusProblem = QStringLiteral("Couldn't take it out of your calendar: ") + *problem;
    } else {
        if (m_blocked == entry)
            m_blocked.reset();
        m_focusProblem.clear();
        loadEvents();
    }
    build();
}

QString WorkPage::claudeFolder() const
{
    return m_services.home.isEmpty() ? ClaudeLimits::folder() : m_services.home + QStringLiteral("/.claude");
}

void WorkPage::readLimits(const QDateTime &at, const QList<AgentLane> &lanes)
{
    // Read once a build: the limits file and Claude Code's settings are small.
    const QString folder = claudeFolder();
    m_limitsOn = ClaudeLimits::isInstalled(folder);
    const std::optional<TokenUsage::Summary> tokens = m_services.agents.tokens ? m_services.agents.tokens() : std::nullopt;
    const std::optional<ClaudeLimits::Snapshot> snapshot = ClaudeLimits::read(folder, at);
    m_limits = limitsLine(snapshot, tokens, m_limitsOn, at, m_services.timeText);
    m_limits.insert(QStringLiteral("problem"), m_limitsProblemAt == QLatin1String("agents") ? m_limitsProblem : QString());
    const QString home = m_services.home.isEmpty() ? QDir::homePath() : m_services.home;
    // Shown to someone who uses Claude Code, or has turned the limits on.
    m_limits.insert(QStringLiteral("shown"), m_limits.value(QStringLiteral("real")).toBool() || m_limitsOn ||
                                                 QFileInfo::exists(home + QStringLiteral("/.claude")) || !m_limitsProblem.isEmpty());
    const int running = int(std::count_if(m_agents.cbegin(), m_agents.cend(),
                                          [](const AgentProcess &agent) { return agent.kind != QLatin1String("Mivel"); }));
    m_today = agentToday(snapshot, tokens, lanes, running, at, m_services.timeText);
    // Today's cost only when every model of today's use has a list price; a row per open window.
    m_today.insert(QStringLiteral("cost"), todayCostText(tokens, QLocale()).value_or(QString()));
    // The week's use by project, tinted as the page's projects.
    m_projectUse = work::projectUse(tokens, m_projects, QLocale());
    QList<AgentProcess> others;
    for (const AgentProcess &agent : std::as_const(m_agents))
        if (agent.kind != QLatin1String("Mivel"))
            others << agent;
    m_today.insert(QStringLiteral("windows"), windowRows(tokens, snapshot, others, at, m_services.timeText));
    m_today.insert(QStringLiteral("shown"), m_limits.value(QStringLiteral("shown")).toBool() || running > 0 || !lanes.isEmpty());

    const QFileInfo git(m_services.git);
    const auto source = [](const QString &title, const QString &detail, const QString &symbol, bool found) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("detail"), detail},
                           {QStringLiteral("symbol"), symbol},
                           {QStringLiteral("found"), found}};
    };
    m_sources = {source(QStringLiteral("Git"), QStringLiteral("Each project's branch, changes and last commit"),
                        QStringLiteral("arrow.triangle.branch"), git.isFile() && git.isExecutable()),
                 source(QStringLiteral("Claude Code"), QStringLiteral("Agents running, what they said, tokens used"),
                        QStringLiteral("terminal"), QFileInfo::exists(home + QStringLiteral("/.claude"))),
                 source(QStringLiteral("Codex"), QStringLiteral("Agents running and tokens used"), QStringLiteral("terminal"),
                        QFileInfo::exists(home + QStringLiteral("/.codex")))};
    // gh counts as found once it answers signed in; installed but signed out says so. It leads the
    // list, as the Code tab's source.
    if (m_services.github) {
        const bool installed = m_services.ghFound && m_services.ghFound();
        const bool answered = m_github && *m_github;
        const bool signedOut = m_github && !*m_github && m_github->error().kind == GitHubFeed::Problem::Kind::SignedOut;
        m_sources << source(QStringLiteral("GitHub CLI"),
                            answered    ? QStringLiteral("Pull requests, checks and issues on the Code tab")
                            : signedOut ? QStringLiteral("Installed, not signed in: run gh auth login")
                            : installed ? QStringLiteral("Installed; pull requests, checks and issues on the Code tab")
                                        : QStringLiteral("Not installed: sudo apt install gh && gh auth login"),
                            QStringLiteral("chevron.left.forwardslash.chevron.right"), answered);
        QVariantMap row = m_sources.takeLast().toMap();
        row.insert(QStringLiteral("status"), answered    ? QStringLiteral("Signed in")
                                             : signedOut ? QStringLiteral("Not signed in")
                                             : installed ? QStringLiteral("Found")
                                                         : QStringLiteral("Not found"));
        m_sources.prepend(row);
    }
}

QVariantMap WorkPage::connectors() const
{
    if (!m_services.connectors.services)
        return {};
    ConnectorsInput input;
    input.services = m_services.connectors.services();
    input.signIn = m_services.connectors.signIn;
    input.ghSignedIn = m_github && *m_github;
    input.picked = m_pickedService;
    input.busy = m_connecting;
    input.problems = m_connectProblems;
    return connectorsMap(input, QLocale());
}

void WorkPage::pickService(const QString &id)
{
    if (id == m_pickedService)
        return;
    m_pickedService = id;
    emit changed();
}

bool WorkPage::connectService(const QString &id)
{
    if (!m_connecting.isEmpty() || !m_services.connectors.connect || !m_services.connectors.disconnect)
        return false;
    const QVariantMap card = connectors().value(QStringLiteral("card")).toMap();
    if (card.value(QStringLiteral("id")).toString() != id || !card.value(QStringLiteral("hasButton")).toBool())
        return false;
    m_connecting = id;
    emit changed();
    QCoro::connect(connectNow(id, card.value(QStringLiteral("connected")).toBool()), this, [] {});
    return true;
}

QCoro::Task<> WorkPage::connectNow(QString id, bool connected)
{
    QPointer<WorkPage> self(this);
    if (connected) {
        const auto disconnect = m_services.connectors.disconnect;
        co_await disconnect(id);
        if (!self)
            co_return;
    } else {
        const auto connect = m_services.connectors.connect;
        const std::expected<void, QString> done = co_await connect(id);
        if (!self)
            co_return;
        if (done)
            self->m_connectProblems.remove(id);
        else
            self->m_connectProblems.insert(id, done.error());
    }
    self->m_connecting.clear();
    emit self->changed();
}

QVariantMap WorkPage::limitsSwitch() const
{
    return {{QStringLiteral("on"), m_limitsOn},
            {QStringLiteral("detail"), m_limitsOn ? QStringLiteral("5-hour and weekly, through Claude Code's status line")
                                                  : QStringLiteral("Off: the 5-hour window is an estimate")},
            {QStringLiteral("button"), m_limitsOn ? QStringLiteral("Turn off") : QStringLiteral("Turn on")},
            {QStringLiteral("tip"), m_limitsOn ? QStringLiteral("Puts your status line back as it was")
                                               : QStringLiteral("Adds a small status-line script that saves Claude's own limits; your status line still shows")},
            {QStringLiteral("problem"), m_limitsProblemAt == QLatin1String("connectors") ? m_limitsProblem : QString()}};
}

QVariantMap WorkPage::askLimits(const QString &from)
{
    cancel();
    if (m_limitsOn)
        return {};
    m_askLimits = from == QLatin1String("connectors") ? QStringLiteral("connectors") : QStringLiteral("agents");
    return {{QStringLiteral("title"), QStringLiteral("Show Claude's real limits?")},
            {QStringLiteral("detail"),
             QStringLiteral("Claude Code tells a status-line script how much of your 5-hour and weekly limits you've used. "
                            "Mivel adds a small one that saves those figures on this computer, and keeps showing the status "
                            "line you have. They update whenever Claude Code is open. Turn it off in Work › Connectors.")},
            {QStringLiteral("button"), QStringLiteral("Turn on")},
            {QStringLiteral("cancel"), QStringLiteral("Not now")},
            {QStringLiteral("destructive"), false}};
}

bool WorkPage::turnOffLimits()
{
    cancel();
    const std::expected<void, QString> removed = ClaudeLimits::remove(claudeFolder());
    if (removed)
        setLimitsProblem(QString(), QString());
    else
        setLimitsProblem(QStringLiteral("Claude's limits weren't turned off: ") + removed.error(), QStringLiteral("connectors"));
    build();
    return bool(removed);
}

QVariantList WorkPage::startFolders() const
{
    QVariantList rows;
    if (!m_services.terminal)
        return rows;
    for (const Project &project : m_projects) {
        if (!project.path || project.path->isEmpty())
            continue;
        rows << QVariantMap{{QStringLiteral("name"), plainName(project.name)}, {QStringLiteral("path"), *project.path}};
        if (rows.size() == 4)
            break;
    }
    return rows;
}

QVariantMap WorkPage::askStartAgent(const QString &path, const QString &task)
{
    cancel();
    if (!m_services.terminal || m_starting)
        return {};
    // Only the folder of a project listed now (the start card's four, a tile's), and still there.
    bool offered = false;
    QString name;
    for (const Project &each : std::as_const(m_projects))
        if (each.path && !each.path->isEmpty() && *each.path == path) {
            offered = true;
            name = plainName(each.name);
            break;
        }
    if (!offered || !QFileInfo(path).isDir()) {
        setStartProblem(QStringLiteral("That folder isn't there any more."));
        return {};
    }
    const QString trimmed = task.trimmed();
    m_startAgent = std::pair{path, trimmed};
    return {{QStringLiteral("title"), QStringLiteral("Start Claude Code in ") + name + QLatin1Char('?')},
            {QStringLiteral("detail"), QStringLiteral("A terminal opens in ") + path +
                                           QStringLiteral(" with Claude Code, which can read and change files there and run programs.") +
                                           (trimmed.isEmpty() ? QString() : QStringLiteral("\n\nIts task: ") + trimmed)},
            {QStringLiteral("button"), QStringLiteral("Start")},
            {QStringLiteral("destructive"), false}};
}

QCoro::Task<std::expected<void, QString>> WorkPage::startClaude(std::shared_ptr<TerminalLauncher> terminal,
                                                                 std::function<QCoro::Task<std::optional<QString>>()> locate,
                                                                 QString path, QString task)
{
    if (!terminal)
        co_return std::unexpected(QStringLiteral("no terminal can be opened here"));
    std::optional<QString> claude;
    if (locate) {
        auto locating = locate();
        claude = co_await std::move(locating);
    }
    if (!claude || !QFileInfo(*claude).isAbsolute())
        co_return std::unexpected(QStringLiteral("Claude Code isn't installed here"));
    // The folder is checked again at the moment of the start.
    if (!QFileInfo(path).isDir())
        co_return std::unexpected(QStringLiteral("the folder %1 isn't there any more").arg(path));
    co_return terminal->start(path, *claude, task.isEmpty() ? QStringList() : QStringList{QStringLiteral("--"), task});
}

QCoro::Task<> WorkPage::startAgentNow(QString path, QString task)
{
    QPointer<WorkPage> self(this);
    m_starting = true;
    emit startChanged();
    auto starting = startClaude(m_services.terminal, m_services.locateClaude, path, task);
    const std::expected<void, QString> started = co_await std::move(starting);
    if (!self || self->m_gone)
        co_return;
    m_starting = false;
    if (started) {
        setStartProblem(QString());
        emit agentStarted();
    } else {
        setStartProblem(QStringLiteral("Claude Code didn't start: ") + started.error() + QLatin1Char('.'));
    }
}

void WorkPage::setStartProblem(const QString &text)
{
    m_startProblem = text;
    if (!m_gone)
        emit startChanged();
}

void WorkPage::setLimitsProblem(const QString &text, const QString &at)
{
    m_limitsProblem = text;
    m_limitsProblemAt = text.isEmpty() ? QString() : at;
}

QVariantMap WorkPage::itemRow(const Item &item, const QDateTime &now) const
{
    QVariantMap row{{QStringLiteral("id"), item.id},
                    {QStringLiteral("kind"), kindName(item.kind)},
                    {QStringLiteral("title"), plainName(item.title)},
                    {QStringLiteral("why"), plainName(item.why)},
                    {QStringLiteral("age"), item.age(now)},
                    {QStringLiteral("group"), groupTitle(item.group())},
                    {QStringLiteral("pinned"), item.pinned}};
    // The main button's verb; its action may find nothing to open (then it does nothing).
    QString action;
    switch (item.kind) {
    case ItemKind::Agent: action = QStringLiteral("Answer it"); break;
    case ItemKind::Meeting: action = item.url ? QStringLiteral("Join") : QStringLiteral("Prepare"); break;
    case ItemKind::Person: action = QStringLiteral("Reply"); break;
    case ItemKind::Project: action = QStringLiteral("Resume"); break;
    case ItemKind::Promise:
    case ItemKind::Issue: action = QStringLiteral("Open"); break;
    }
    row.insert(QStringLiteral("action"), action);
    row.insert(QStringLiteral("score"), item.score);
    row.insert(QStringLiteral("hot"), item.score >= 80);
    row.insert(QStringLiteral("reason"), (item.pinned ? QStringLiteral("always first · ") : QString()) + plainName(item.why));
    row.insert(QStringLiteral("minutes"), item.minutes);
    row.insert(QStringLiteral("quick"), item.minutes <= 10 && item.kind != ItemKind::Agent && item.kind != ItemKind::Meeting);
    row.insert(QStringLiteral("canPrepare"), item.kind == ItemKind::Meeting && item.event.has_value() && bool(m_services.ask));
    row.insert(QStringLiteral("agentKind"), item.agent ? plainName(item.agent->kind) : QString());
    row.insert(QStringLiteral("agentState"), item.agent ? (item.agent->isWorking() ? QStringLiteral("working") : QStringLiteral("waiting")) : QString());
    row.insert(QStringLiteral("canFinish"), item.kind == ItemKind::Promise ? bool(m_services.promiseDone)
                                            : item.kind == ItemKind::Person ? bool(m_services.closeWaiting)
                                                                            : false);
    QString quote;
    if (item.agent) {
        const auto said = m_found.said.constFind(item.agent->pid);
        // Only the words read for this very process (a reused pid is another agent).
        if (said != m_found.said.constEnd() && m_found.saidFor.value(item.agent->pid) == item.agent->started)
            quote = *said;
    }
    row.insert(QStringLiteral("quote"), quote);
    row.insert(QStringLiteral("tint"), item.project ? item.project->tint() : QString());
    KindGlyph glyph = kindGlyph(item.kind);
    if (item.id.startsWith(QLatin1String("gh:"))) { // a pull request to review
        glyph.symbol = QStringLiteral("arrow.triangle.pull");
        glyph.tint = QStringLiteral("#A78BFA");
    }
    row.insert(QStringLiteral("symbol"), glyph.symbol);
    row.insert(QStringLiteral("symbolTint"), glyph.tint);
    row.insert(QStringLiteral("objectSymbol"), glyph.objectSymbol);
    row.insert(QStringLiteral("objectSection"), glyph.section);
    row.insert(QStringLiteral("objectTint"), glyph.objectTint);
    // A person's initial in their name's colour ("" for other kinds).
    const QString person = item.person ? (item.person->person.isEmpty() ? item.person->address : item.person->person) : QString();
    const InitialMark initial = person.isEmpty() ? InitialMark{} : initialMark(plainName(person));
    row.insert(QStringLiteral("initial"), initial.text);
    row.insert(QStringLiteral("initialTint"), initial.colour);
    row.insert(QStringLiteral("person"), plainName(person));
    return row;
}

int WorkPage::shownIndex() const
{
    return m_items.isEmpty() ? -1 : m_skip % int(m_items.size());
}

QVariantMap WorkPage::nextMove() const
{
    if (m_items.isEmpty())
        return {};
    const int at = shownIndex();
    QVariantMap row = itemRow(m_items[at], m_builtAt);
    row.insert(QStringLiteral("count"), int(m_items.size()));
    row.insert(QStringLiteral("index"), at);
    row.insert(QStringLiteral("position"), m_items.size() >= 2 ? QStringLiteral("%1 of %2").arg(at + 1).arg(m_items.size()) : QString());
    return row;
}

QVariantList WorkPage::queueRows() const
{
    QVariantList rows;
    const QDateTime &at = m_builtAt;
    const int shown = shownIndex();
    for (int i = 0; i < m_items.size(); ++i)
        if (i != shown)
            rows << itemRow(m_items[i], at);
    return rows;
}

QVariantList WorkPage::agentRows() const
{
    if (!m_hold)
        return agentRowsNow();
    // The agents' columns and counts are read off these rows: an agent that went leaves them.
    QVariantList rows = heldOrder(agentRowsNow(), m_heldAgents, QStringLiteral("pid"));
    rows.removeIf([](const QVariant &row) { return row.toMap().value(QStringLiteral("gone")).toBool(); });
    return rows;
}

QVariantList WorkPage::projectRows() const
{
    return m_hold ? heldOrder(projectRowsNow(), m_heldProjects, QStringLiteral("id"), QStringLiteral("servers"), QStringLiteral("pid"))
                  : projectRowsNow();
}

void WorkPage::setHoldOrder(bool hold)
{
    if (hold == m_hold)
        return;
    if (hold) {
        m_heldAgents = agentRowsNow();
        m_heldProjects = projectRowsNow();
    }
    m_hold = hold;
    emit changed();
}

QVariantList WorkPage::agentRowsNow() const
{
    QVariantList rows;
    const double at = double(m_builtAt.toMSecsSinceEpoch()) / 1000.0;
    for (const AgentProcess &agent : m_agents) {
        if (agent.kind == QLatin1String("Mivel"))
            continue;
        QString quote;
        if (m_found.said.contains(agent.pid) && m_found.saidFor.value(agent.pid) == agent.started)
            quote = m_found.said.value(agent.pid);
        // Its project: the first whose folder is the agent's.
        const Project *project = nullptr;
        for (const Project &each : m_projects)
            if (each.path && !agent.folderPath.isEmpty() && *each.path == agent.folderPath) {
                project = &each;
                break;
            }
        const double waited = agent.isWorking() ? 0.0 : std::max(0.0, at - agent.status.since);
        rows << QVariantMap{{QStringLiteral("pid"), agent.pid},
                            {QStringLiteral("kind"), plainName(agent.kind)},
                            {QStringLiteral("folder"), plainName(agent.folder.isEmpty() ? QStringLiteral("an unknown folder") : agent.folder)},
                            {QStringLiteral("working"), agent.isWorking()},
                            {QStringLiteral("state"), agentState(agent, at)},
                            {QStringLiteral("clock"), agent.isWorking() ? QStringLiteral("running ") + durationText(std::max(0.0, at - agent.started))
                                                                        : QStringLiteral("waiting ") + durationText(waited)},
                            {QStringLiteral("branch"), project && project->branch ? plainName(*project->branch) : QString()},
                            {QStringLiteral("changed"), project && project->changed && *project->changed >= 1
                                                            ? QStringLiteral("%1 changed").arg(*project->changed) : QString()},
                            {QStringLiteral("changesPath"), project && project->path ? *project->path : agent.folderPath},
                            {QStringLiteral("ports"), portsText(agent.allPorts())},
                            {QStringLiteral("quote"), quote}};
    }
    return rows;
}

QVariantList WorkPage::projectRowsNow() const
{
    QVariantList rows;
    const QDateTime &at = m_builtAt;
    for (const Project &project : m_projects) {
        const ProjectTileTexts texts = projectTileTexts(project, at);
        QVariantList servers;
        for (const DevServer &server : m_servers) {
            if (!server.folder || !project.path || m_found.roots.value(*server.folder) != *project.path)
                continue;
            servers << QVariantMap{{QStringLiteral("pid"), server.pid},
                                   {QStringLiteral("command"), plainName(server.command)},
                                   {QStringLiteral("ports"), portsText(server.ports)},
                                   {QStringLiteral("port"), server.ports.isEmpty() ? 0 : server.ports.first()},
                                   {QStringLiteral("canStop"), !server.service}};
        }
        // The week's screen time: the total, and a bar a day against the largest (a quarter of
        // an hour at least), a week of empty bars when the memory saw none.
        QList<double> days = m_projectDays.value(projectKey(project.name));
        if (days.isEmpty())
            days = QList<double>(7, 0.0);
        const double scale = std::max(0.25, *std::max_element(days.cbegin(), days.cend()));
        QVariantList bars;
        for (const double hours : std::as_const(days))
            bars << hours / scale;
        const bool hasPath = project.path && !project.path->isEmpty();
        rows << QVariantMap{{QStringLiteral("id"), project.id()},
                            {QStringLiteral("name"), plainName(project.name)},
                            {QStringLiteral("tip"), hasPath ? *project.path : plainName(project.name)},
                            {QStringLiteral("canOpen"), hasPath && bool(m_services.openFolder)},
                            {QStringLiteral("canStart"), hasPath && bool(m_services.terminal)},
                            {QStringLiteral("canShow"), hasPath && bool(m_services.showFolder)},
                            {QStringLiteral("hours"), project.hours >= 0.05 ? health::hoursText(project.hours) : QStringLiteral("\u2014")},
                            {QStringLiteral("bars"), bars},
                            {QStringLiteral("path"), project.path.value_or(QString())},
                            {QStringLiteral("tint"), project.tint()},
                            {QStringLiteral("status"), texts.status},
                            {QStringLiteral("tone"), texts.tone},
                            {QStringLiteral("quiet"), texts.tone == QLatin1String("quiet")},
                            {QStringLiteral("line"), texts.git},
                            {QStringLiteral("commit"), texts.commit},
                            {QStringLiteral("hasCommit"), texts.hasCommit},
                            {QStringLiteral("servers"), servers}};
    }
    return rows;
}

QStringList WorkPage::doneList() const
{
    return m_services.settings ? doneTitles(*m_services.settings, m_builtAt.isValid() ? m_builtAt : now()) : QStringList();
}

int WorkPage::doneToday() const
{
    return m_services.settings ? int(doneTitles(*m_services.settings, now()).size()) : 0;
}

const Item *WorkPage::item(const QString &id) const
{
    for (const Item &item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool WorkPage::act(const QString &id)
{
    const Item *found = item(id);
    if (!found)
        return false;
    const auto open = [this](const QUrl &url) {
        if (m_services.openUrl && m_services.openUrl(url))
            return true;
        setProblem(QStringLiteral("Couldn't open ") + url.toString() + QStringLiteral(" in the browser."));
        return false;
    };
    switch (found->kind) {
    case ItemKind::Agent:
        return found->agent && answerAgent(found->agent->pid);
    case ItemKind::Meeting:
        if (found->url)
            return open(*found->url);
        return prepareItem(id);
    case ItemKind::Promise: {
        // Where it was made: its own link, else the app it was made in.
        if (!found->promise)
            return false;
        const QUrl url(found->promise->url.value_or(QString()).trimmed(), QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty())
            return open(url);
        if (!found->promise->bundleID.isEmpty() && m_services.openApp) {
            if (m_services.openApp(found->promise->bundleID))
                return true;
            setProblem(QStringLiteral("Couldn't open ") + plainName(found->promise->app.isEmpty() ? found->promise->bundleID : found->promise->app) +
                       QLatin1Char('.'));
        }
        return false;
    }
    case ItemKind::Person:
        if (!found->person || !m_services.mail)
            return false;
        QCoro::connect(replyNow(*found->person), this, [] {});
        return true;
    case ItemKind::Issue:
        return found->url && open(*found->url);
    case ItemKind::Project:
        if (found->project && found->project->path) {
            showFolder(*found->project->path);
            return true;
        }
        return false;
    }
    return false;
}

QCoro::Task<> WorkPage::replyNow(LooseEnd person)
{
    QPointer<WorkPage> self(this);
    std::shared_ptr<MailClient> client = m_services.mail;
    // A Message-ID of its own is used as it is; without one, the one the mail reader stored.
    std::optional<QString> messageId = person.messageID;
    if (!messageId && m_services.messageId)
        messageId = m_services.messageId(person.id);
    auto opening = openMessage(*client, messageId, person.gmailID);
    const MailOpened opened = co_await std::move(opening);
    if (self && opened == MailOpened::Nothing)
        self->setProblem(QStringLiteral("Couldn't open the mail: no mail app is set up."));
}

void WorkPage::snoozeTomorrow(const QString &id)
{
    if (!m_services.settings || !item(id))
        return;
    const QDateTime at = now();
    Rules rules = withoutPast(loadRules(*m_services.settings), at);
    rules.snoozed.insert(id, tomorrow(at.toLocalTime()));
    saveRules(*m_services.settings, rules);
    build();
}

QDateTime WorkPage::tomorrow(const QDateTime &now)
{
    return now.date().addDays(1).startOfDay(now.timeZone()).addSecs(32400);
}

bool WorkPage::prepareItem(const QString &id)
{
    const Item *found = item(id);
    if (!found || found->kind != ItemKind::Meeting || !found->event || !m_services.ask)
        return false;
    m_services.ask(preparePrompt(*found->event, m_services.timeText));
    return true;
}

QVariantMap WorkPage::askHandOff(const QString &id, const QString &path)
{
    const Item *found = item(id);
    if (!found || found->kind == ItemKind::Agent)
        return {};
    const QString task = found->kind == ItemKind::Project ? QString() : found->title + QStringLiteral(". ") + found->why;
    return askStartAgent(path, task);
}

QVariantList WorkPage::handOff() const
{
    QVariantList rows;
    if (!m_services.terminal)
        return rows;
    for (const Project &project : m_projects)
        if (project.path && !project.path->isEmpty())
            rows << QVariantMap{{QStringLiteral("name"), plainName(project.name)}, {QStringLiteral("path"), *project.path}};
    return rows;
}

QList<const Item *> WorkPage::quickItems() const
{
    QList<const Item *> out;
    const int shown = shownIndex();
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &each = m_items[i];
        if (i != shown && each.minutes <= 10 && each.kind != ItemKind::Agent && each.kind != ItemKind::Meeting)
            out << &each;
    }
    return out;
}

int WorkPage::quickMinutes(qsizetype n) const
{
    const int asked = std::max<int>(15, int(5 * n));
    if (m_free.isEmpty())
        return asked;
    const FreeSpan &span = m_free.first();
    return int(std::min<qint64>(asked, span.start.secsTo(span.end) / 60));
}

QVariantMap WorkPage::quick() const
{
    const qsizetype n = quickItems().size();
    const int minutes = quickMinutes(n);
    const bool free = !m_free.isEmpty();
    return {{QStringLiteral("count"), int(n)},
            {QStringLiteral("line"), QStringLiteral("%1 quick ones, about %2 min").arg(n).arg(minutes)},
            {QStringLiteral("when"), free ? QStringLiteral("together at ") +
                                                (m_services.timeText ? m_services.timeText(m_free.first().start) : localeTimeText(m_free.first().start)) +
                                                QStringLiteral(", in your next free time")
                                          : QString()},
            {QStringLiteral("shown"), n >= 2 && free},
            {QStringLiteral("kept"), m_quickKept}};
}

bool WorkPage::keepQuick()
{
    const QList<const Item *> items = quickItems();
    if (!m_services.journal || items.size() < 2 || m_free.isEmpty() || m_quickKept)
        return false;
    QStringList titles;
    for (const Item *each : items)
        titles << each->title;
    const KeepTarget target = m_services.calendar ? m_services.calendar()
                              : m_services.settings ? KeepTarget::fromSettings(*m_services.settings)
                                                    : KeepTarget{};
    const int minutes = quickMinutes(items.size());
    const std::expected<QUuid, QString> kept =
        keepTime(*m_services.journal, target, {QStringLiteral("Quick replies"), m_free.first().start, minutes, titles.join(QLatin1Char('\n'))});
    if (!kept)
        return false; // the card stays as it was; the user can try again
    m_quickKept = true;
    loadEvents();
    emit changed();
    return true;
}

QVariantMap WorkPage::allClear() const
{
    const int done = doneToday();
    QVariantMap card{{QStringLiteral("line"), done < 1 ? QStringLiteral("Nothing is waiting on you")
                                                        : QStringLiteral("You cleared %1 thing%2 today").arg(done).arg(done == 1 ? "" : "s")}};
    const auto deep = std::find_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &slot) { return slot.use == Slot::Use::Deep; });
    if (deep != m_slots.cend()) {
        const auto time = [this](const QDateTime &at) { return m_services.timeText ? m_services.timeText(at) : localeTimeText(at); };
        card.insert(QStringLiteral("deep"), plainName(deep->title) + QStringLiteral(" · ") + time(deep->start) + QStringLiteral("–") + time(deep->end));
        card.insert(QStringLiteral("kept"), isKept(deep->id()));
        card.insert(QStringLiteral("canKeep"), m_services.journal != nullptr);
    } else {
        card.insert(QStringLiteral("deep"), QString());
        card.insert(QStringLiteral("kept"), false);
        card.insert(QStringLiteral("canKeep"), false);
    }
    return card;
}

bool WorkPage::keepDeep()
{
    const auto deep = std::find_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &slot) { return slot.use == Slot::Use::Deep; });
    if (!m_services.journal || deep == m_slots.cend() || isKept(deep->id()))
        return false;
    const KeepTarget target = m_services.calendar ? m_services.calendar()
                              : m_services.settings ? KeepTarget::fromSettings(*m_services.settings)
                                                    : KeepTarget{};
    const Slot slot = *deep;
    const std::expected<QUuid, QString> kept = keepTime(*m_services.journal, target, {slot.title, slot.start, slot.minutes(), QString()});
    if (!kept)
        return false; // nothing said; the user can press it again
    // Kept as the time card keeps: the planner takes the time as busy and offers no other hour
    // for it, and the time card can undo it.
    m_kept << Kept{slot, *kept};
    loadEvents();
    build();
    return true;
}

bool WorkPage::isKept(const QString &slotId) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.slot.id() == slotId; });
}

bool WorkPage::askChanges(const QString &path)
{
    if (!m_services.ask || path.isEmpty())
        return false;
    m_services.ask(QStringLiteral("Summarise the uncommitted changes in ") + path + QStringLiteral(" — what changed and why, in a few lines."));
    return true;
}

void WorkPage::allowCalendar()
{
    if (!m_services.settings)
        return;
    if (calendarfolders::access(*m_services.settings, false) == calendarfolders::Access::NotAsked) {
        m_services.settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        reload();
        loadEvents();
        return;
    }
    openSettings(QStringLiteral("general"));
}

void WorkPage::openSettings(const QString &tab)
{
    if (m_services.openSettings)
        m_services.openSettings(tab);
}

bool WorkPage::late() const
{
    return m_services.recapHour && m_services.openRecap && m_builtAt.isValid() &&
           m_builtAt.toLocalTime().time().hour() >= m_services.recapHour();
}

void WorkPage::openRecap()
{
    if (m_services.openRecap)
        m_services.openRecap();
}

bool WorkPage::answerAgent(int pid)
{
    const auto it = std::find_if(m_agents.cbegin(), m_agents.cend(), [pid](const AgentProcess &a) { return a.pid == pid; });
    if (it == m_agents.cend())
        return false;
    const AgentProcess agent = *it;
    QList<std::int32_t> chain{agent.pid};
    if (m_services.proc)
        chain << parentsOf(*m_services.proc, agent.pid);
    if (m_services.activate)
        for (const std::int32_t each : std::as_const(chain))
            if (m_services.activate(each))
                return true;
    if (agent.folderPath.isEmpty()) {
        setProblem(QStringLiteral("Mivel couldn't find the window this agent runs in."));
        return false;
    }
    showFolder(agent.folderPath);
    return true;
}

void WorkPage::skip()
{
    if (m_items.size() < 2)
        return;
    ++m_skip;
    emit changed();
}

void WorkPage::later(const QString &id)
{
    if (!m_services.settings || !item(id))
        return;
    const QDateTime at = now();
    Rules rules = withoutPast(loadRules(*m_services.settings), at);
    rules.snoozed.insert(id, at.addSecs(3 * 3600));
    saveRules(*m_services.settings, rules);
    build();
}

void WorkPage::togglePin(const QString &id)
{
    const Item *found = item(id);
    if (!m_services.settings || !found)
        return;
    Rules rules = withoutPast(loadRules(*m_services.settings), now());
    const QString key = found->ruleKey();
    if (!rules.first.remove(key))
        rules.first.insert(key);
    saveRules(*m_services.settings, rules);
    build();
}

bool WorkPage::done(const QString &id)
{
    const Item *found = item(id);
    if (!found)
        return false;
    const QString title = found->title;
    if (found->promise && m_services.promiseDone) {
        const QString key = brief::promiseKey(found->promise->text, found->promise->to);
        const auto marked = m_services.promiseDone(key, found->promise->app + QLatin1Char('|') + found->promise->source);
        if (!marked) {
            // Not saved: it stays queued, and the page says why.
            setProblem(QStringLiteral("Couldn't mark it done: ") + marked.error());
            return false;
        }
        m_promises.removeIf([&](const brief::Promise &p) { return brief::promiseKey(p.text, p.to) == key; });
    } else if (found->person && m_services.closeWaiting) {
        const auto closed = m_services.closeWaiting(found->person->id);
        if (!closed) {
            setProblem(QStringLiteral("Couldn't mark it answered: ") + closed.error());
            return false;
        }
    } else {
        return false;
    }
    if (m_services.settings)
        addDone(*m_services.settings, title, now());
    build();
    return true;
}

const Project *WorkPage::project(const QString &id) const
{
    for (const Project &each : m_projects)
        if (each.id() == id)
            return &each;
    return nullptr;
}

bool WorkPage::openProject(const QString &id)
{
    const Project *found = project(id);
    if (!found || !found->path || !m_services.openFolder)
        return false;
    const QString path = *found->path;
    if (!QFileInfo(path).isDir()) {
        setProblem(QStringLiteral("That folder isn't there any more."));
        return false;
    }
    if (m_services.openFolder(path))
        return true;
    setProblem(QStringLiteral("Couldn't open ") + path + QStringLiteral(": no app opened the folder."));
    return false;
}

bool WorkPage::askAboutProject(const QString &id)
{
    const Project *found = project(id);
    if (!m_services.ask || !found)
        return false;
    m_services.ask(projectPrompt(*found));
    return true;
}

void WorkPage::toggleFirstProject(const QString &id)
{
    const Project *found = project(id);
    if (!m_services.settings || !found)
        return;
    Rules rules = withoutPast(loadRules(*m_services.settings), now());
    const QString key = found->id().toLower();
    if (!rules.first.remove(key))
        rules.first.insert(key);
    saveRules(*m_services.settings, rules);
    build();
}

bool WorkPage::projectFirst(const QString &id) const
{
    const Project *found = project(id);
    return found && m_services.settings && loadRules(*m_services.settings).first.contains(found->id().toLower());
}

void WorkPage::showFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        setProblem(QStringLiteral("That folder isn't there any more."));
        return;
    }
    QCoro::connect(showFolderNow(path), this, [] {});
}

QCoro::Task<> WorkPage::showFolderNow(QString path)
{
    if (!m_services.showFolder)
        co_return;
    QPointer<WorkPage> self(this);
    const std::expected<void, QString> shown = co_await m_services.showFolder(path);
    if (self && !shown)
        self->setProblem(QStringLiteral("Couldn't show the folder: ") + shown.error());
}

bool WorkPage::openServer(int port)
{
    for (const DevServer &server : std::as_const(m_servers))
        if (server.ports.contains(port)) {
            const QUrl url(QStringLiteral("http://localhost:%1/").arg(port));
            if (m_services.openUrl && m_services.openUrl(url))
                return true;
            setProblem(QStringLiteral("Couldn't open ") + url.toString() + QStringLiteral(" in the browser."));
            return false;
        }
    return false;
}

QVariantMap WorkPage::askStopAgent(int pid)
{
    cancel();
    if (!m_services.agents.stop)
        return {};
    for (const AgentProcess &agent : std::as_const(m_agents)) {
        if (agent.pid != pid || agent.kind == QLatin1String("Mivel"))
            continue;
        m_stopAgent = agent;
        const QString folder = agent.folder.isEmpty() ? QString() : QStringLiteral(" in ") + plainName(agent.folder);
        return {{QStringLiteral("title"), QStringLiteral("Stop ") + plainName(agent.kind) + folder + QLatin1Char('?')},
                {QStringLiteral("detail"), QStringLiteral("Whatever it's in the middle of stops.")},
                {QStringLiteral("button"), QStringLiteral("Stop it")}};
    }
    return {};
}

QVariantMap WorkPage::askStopServer(int pid)
{
    cancel();
    if (!m_services.servers)
        return {};
    for (const DevServer &server : std::as_const(m_servers)) {
        if (server.pid != pid || server.service)
            continue;
        m_stopServer = server;
        const QString ports = portsText(server.ports);
        return {{QStringLiteral("title"), QStringLiteral("Stop ") + plainName(server.command) + QLatin1Char('?')},
                {QStringLiteral("detail"), plainName(server.command) + QStringLiteral(" in ") + plainName(server.project) +
                                               (ports.isEmpty() ? QStringLiteral(".") : QStringLiteral(", on port ") + ports + QLatin1Char('.'))},
                {QStringLiteral("button"), QStringLiteral("Stop it")}};
    }
    return {};
}

bool WorkPage::confirm()
{
    if (m_startAgent) {
        const auto [path, task] = *m_startAgent;
        m_startAgent.reset();
        if (m_starting)
            return false;
        QCoro::connect(startAgentNow(path, task), this, [] {});
        return true;
    }
    if (m_askLimits) {
        const QString from = *m_askLimits;
        m_askLimits.reset();
        const std::expected<void, QString> installed = ClaudeLimits::install(claudeFolder());
        if (installed)
            setLimitsProblem(QString(), QString());
        else
            setLimitsProblem(QStringLiteral("Claude's limits weren't turned on: ") + installed.error(), from);
        build();
        return bool(installed);
    }
    if (m_stopAgent) {
        const AgentProcess agent = *m_stopAgent;
        const bool force = m_forcing;
        m_stopAgent.reset();
        m_forcing = false;
        QCoro::connect(stopAgentNow(agent, force), this, [] {});
        return true;
    }
    if (m_stopServer) {
        const DevServer server = *m_stopServer;
        const bool force = m_forcing;
        m_stopServer.reset();
        m_forcing = false;
        if (!m_services.servers)
            return false;
        stopServerNow(server, force);
        return true;
    }
    return false;
}

QCoro::Task<> WorkPage::stopAgentNow(AgentProcess agent, bool force)
{
    QPointer<WorkPage> self(this);
    setProblem(QString());
    const StopResult result = co_await m_services.agents.stop(agent, force);
    if (!self)
        co_return;
    const QString name = plainName(agent.kind) + (agent.folder.isEmpty() ? QString() : QStringLiteral(" in ") + plainName(agent.folder));
    // A forced stop that found the process gone has what it asked for.
    if (result == StopResult::NotSent && !force)
        setProblem(QStringLiteral("Couldn't stop ") + name + QStringLiteral(": it isn't the same process any more, or it isn't yours."));
    else if (result == StopResult::StillRunning) {
        setProblem(plainName(agent.kind) + QStringLiteral(" is still running — it didn't stop when ") +
                   (force ? QStringLiteral("forced.") : QStringLiteral("asked.")));
        m_forceAgent = agent;
        emit problemChanged();
    }
    build();
}

void WorkPage::stopServerNow(const DevServer &server, bool force)
{
    setProblem(QString());
    DevServerWatch *servers = m_services.servers;
    const std::chrono::milliseconds wait = m_services.stopWait;
    auto *done = new QFutureWatcher<StopResult>(this);
    connect(done, &QFutureWatcher<StopResult>::finished, this, [this, done, server, force] {
        const StopResult result = done->result();
        done->deleteLater();
        if (result == StopResult::NotSent)
            setProblem(QStringLiteral("Couldn't stop ") + plainName(server.command) +
                       QStringLiteral(": it isn't the same process any more, or it isn't yours."));
        else if (result == StopResult::StillRunning) {
            setProblem(plainName(server.command) + QStringLiteral(" is still running — it didn't stop when ") +
                       (force ? QStringLiteral("forced.") : QStringLiteral("asked.")));
            m_forceServer = server;
            emit problemChanged();
        }
        startWork();
    });
    done->setFuture(QtConcurrent::run(m_pool.get(), [servers, server, force, wait] {
        const StopResult result = servers->stopServerAndWait(server, force, wait);
        return result == StopResult::NotSent && force && !servers->running(server) ? StopResult::Ended : result;
    }));
}

QVariantMap WorkPage::askForce()
{
    const std::optional<AgentProcess> agent = m_forceAgent;
    const std::optional<DevServer> server = m_forceServer;
    cancel();
    if (agent) {
        m_stopAgent = agent;
        m_forcing = true;
        const QString name = plainName(agent->kind) + (agent->folder.isEmpty() ? QString() : QStringLiteral(" in ") + plainName(agent->folder));
        return {{QStringLiteral("title"), QStringLiteral("Force ") + plainName(agent->kind) + QStringLiteral(" to stop?")},
                {QStringLiteral("detail"), name + QStringLiteral(" and what it started are ended at once, with no chance to save or clean up.")},
                {QStringLiteral("button"), QStringLiteral("Force stop")}};
    }
    if (server) {
        m_stopServer = server;
        m_forcing = true;
        return {{QStringLiteral("title"), QStringLiteral("Force ") + plainName(server->command) + QStringLiteral(" to stop?")},
                {QStringLiteral("detail"), plainName(server->command) + QStringLiteral(" in ") + plainName(server->project) +
                                               QStringLiteral(" is ended at once, with no chance to save or clean up.")},
                {QStringLiteral("button"), QStringLiteral("Force stop")}};
    }
    return {};
}

void WorkPage::cancel()
{
    m_startAgent.reset();
    m_askLimits.reset();
    m_stopAgent.reset();
    m_stopServer.reset();
    m_forcing = false;
}

void WorkPage::setProblem(const QString &text)
{
    // Force goes with the words of the stop that didn't go; any other words end the offer.
    if (text == m_problem && !canForce())
        return;
    m_problem = text;
    m_forceAgent.reset();
    m_forceServer.reset();
    emit problemChanged();
}

void WorkPage::clearProblem()
{
    setProblem(QString());
}

Rules WorkPage::loadRules(SettingsStore &settings)
{
    if (!settings.contains(kRulesKey))
        return {};
    const QByteArray text = settings.stringValue(kRulesKey).toUtf8();
    if (const std::optional<Rules> rules = decodeRules(text))
        return *rules;
    // Kept aside once, so the next write never takes the only copy of the user's choices.
    if (!settings.contains(kUnreadableKey)) {
        settings.setValue(kUnreadableKey, QString::fromUtf8(text));
        logLine(QStringLiteral("work: the stored work rules can't be read; kept aside as %1").arg(kUnreadableKey));
    }
    return {};
}

void WorkPage::saveRules(SettingsStore &settings, const Rules &rules)
{
    if (settings.contains(kRulesKey) && !decodeRules(settings.stringValue(kRulesKey).toUtf8()) && !settings.contains(kUnreadableKey))
        settings.setValue(kUnreadableKey, settings.stringValue(kRulesKey));
    settings.setValue(kRulesKey, QString::fromUtf8(encodeRules(rules)));
}

QStringList WorkPage::doneTitles(const SettingsStore &settings, const QDateTime &now)
{
    const std::optional<QVariant> stored = settings.object(kDoneKey);
    if (!stored)
        return {};
    const QVariantMap map = stored->toMap();
    if (map.value(QStringLiteral("day")).toString() != now.toLocalTime().date().toString(Qt::ISODate))
        return {};
    return map.value(QStringLiteral("titles")).toStringList();
}

void WorkPage::addDone(SettingsStore &settings, const QString &title, const QDateTime &now)
{
    QStringList titles = doneTitles(settings, now);
    titles << title;
    while (titles.size() > kMostDone)
        titles.removeFirst();
    settings.setValue(kDoneKey, QVariantMap{{QStringLiteral("day"), now.toLocalTime().date().toString(Qt::ISODate)},
                                            {QStringLiteral("titles"), titles}});
}

// ---- the time card ----------------------------------------------------------------------

void WorkPage::buildTime(const QDateTime &at)
{
    m_free = m_services.freeTime && !m_calendarBlocked ? m_services.freeTime(m_events, at) : QList<FreeSpan>();
    // Kept time is busy, also before the calendar has been read again.
    for (const Kept &kept : std::as_const(m_kept)) {
        QList<FreeSpan> cut;
        for (const FreeSpan &span : std::as_const(m_free)) {
            if (kept.slot.end <= span.start || kept.slot.start >= span.end) {
                cut << span;
                continue;
            }
            if (span.start < kept.slot.start)
                cut << FreeSpan{span.start, kept.slot.start};
            if (kept.slot.end < span.end)
                cut << FreeSpan{kept.slot.end, span.end};
        }
        m_free = cut;
    }
    // What was kept is the planner's no more: its items and, once deep work is kept, the projects
    // (so it isn't offered again at another hour).
    QList<Item> open = m_items;
    QList<Project> deepOn = m_projects;
    for (const Kept &kept : std::as_const(m_kept)) {
        if (kept.slot.use == Slot::Use::Deep)
            deepOn.clear();
        else
            open.removeIf([&](const Item &item) { return kept.slot.ids.contains(item.id); });
    }
    QList<Slot> made = m_calendarBlocked ? QList<Slot>() : plan(open, m_free, deepOn);
    for (const Kept &kept : std::as_const(m_kept)) {
        if (kept.slot.end <= at)
            continue;
        const bool listed = std::any_of(made.begin(), made.end(), [&](const Slot &slot) { return slot.id() == kept.slot.id(); });
        if (!listed)
            made << kept.slot;
    }
    std::stable_sort(made.begin(), made.end(), [](const Slot &a, const Slot &b) { return a.start < b.start; });
    m_slots = made;
    StripInputs strip{m_events, m_free, m_slots, {}, m_projects, at};
    for (const Kept &kept : std::as_const(m_kept))
        strip.kept.insert(kept.slot.id());
    if (m_calendarBlocked)
        strip.events.clear();
    m_dayStrip = dayStrip(strip, m_services.timeText);
    m_strip = stripMap(m_dayStrip);
}

QVariantMap WorkPage::timeCard() const
{
    const bool shown = bool(m_services.events) && bool(m_services.freeTime);
    QVariantMap card{{QStringLiteral("shown"), shown}};
    if (!shown)
        return card;
    const bool readable = !m_calendarBlocked;
    const double left = freeLeft(m_free, m_builtAt);
    card.insert(QStringLiteral("readable"), readable);
    card.insert(QStringLiteral("status"), !readable       ? QStringLiteral("calendar not allowed")
                                          : left >= 900.0 ? durationText(left) + QStringLiteral(" free")
                                                          : QStringLiteral("no free time left"));
    card.insert(QStringLiteral("full"), readable && m_slots.isEmpty());
    // The sun arc's events and moments (ms since 1970); titles plain.
    QVariantList sunEvents;
    for (const brief::Event &event : m_events)
        sunEvents << QVariantMap{{QStringLiteral("id"), event.id},
                                 {QStringLiteral("start"), double(event.start.toMSecsSinceEpoch())},
                                 {QStringLiteral("end"), double(event.end.toMSecsSinceEpoch())},
                                 {QStringLiteral("allDay"), event.allDay},
                                 {QStringLiteral("tip"), (m_services.timeText ? m_services.timeText(event.start) : localeTimeText(event.start)) +
                                                             QLatin1Char(' ') + plainName(event.title)}};
    card.insert(QStringLiteral("sunEvents"), sunEvents);
    card.insert(QStringLiteral("now"), double(m_builtAt.toMSecsSinceEpoch()));
    // The user's own day, whatever zone the clock gave the time in.
    const QDateTime local = m_builtAt.toLocalTime();
    card.insert(QStringLiteral("dayStart"), double(local.date().startOfDay(local.timeZone()).toMSecsSinceEpoch()));
    card.insert(QStringLiteral("problem"), m_timeProblem);
    card.insert(QStringLiteral("canKeep"), m_services.journal != nullptr);
    QVariantList rows;
    if (readable)
        for (qsizetype i = 0; i < std::min<qsizetype>(m_slots.size(), 5); ++i) {
            const Slot &slot = m_slots[i];
            const bool kept = isKept(slot.id());
            const QString tint = slot.tint(m_projects);
            rows << QVariantMap{{QStringLiteral("id"), slot.id()},
                                {QStringLiteral("time"), m_services.timeText ? m_services.timeText(slot.start)
                                                                             : localeTimeText(slot.start)},
                                {QStringLiteral("tint"), tint},
                                {QStringLiteral("title"), plainName(slot.title)},
                                {QStringLiteral("detail"), durationText(double(slot.minutes()) * 60.0) + QStringLiteral(" · ") + plainName(slot.detail)},
                                {QStringLiteral("free"), slot.use == Slot::Use::Free},
                                {QStringLiteral("kept"), kept}};
        }
    card.insert(QStringLiteral("rows"), rows);
    return card;
}

bool WorkPage::keep(const QString &slotId)
{
    if (!m_services.journal)
        return false;
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot &slot) { return slot.id() == slotId; });
    if (found == m_slots.end() || found->use == Slot::Use::Free)
        return false;
    if (isKept(slotId))
        return false; // kept already: Undo takes it out
    const Slot slot = *found;
    const KeepTarget target = m_services.calendar ? m_services.calendar()
                              : m_services.settings ? KeepTarget::fromSettings(*m_services.settings)
                                                    : KeepTarget{};
    const std::expected<QUuid, QString> kept = keepTime(*m_services.journal, target, {slot.title, slot.start, slot.minutes(), slot.detail});
    if (!kept) {
        setTimeProblem(kept.error());
        emit changed();
        return false;
    }
    m_kept << Kept{slot, *kept};
    setTimeProblem(QString());
    loadEvents(); // the new event comes back with the calendar
    build();
    return true;
}

void WorkPage::undoKeep(const QString &slotId)
{
    const auto found = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.slot.id() == slotId; });
    if (found == m_kept.end() || !m_services.undo)
        return;
    QCoro::connect(undoKeepNow(slotId, found->entry), this, [] {});
}

QCoro::Task<> WorkPage::undoKeepNow(QString slotId, QUuid entry)
{
    QPointer<WorkPage> self(this);
    auto undoing = m_services.undo(entry);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self || self->m_gone)
        co_return;
    if (problem) {
        setTimeProblem(QStringLiteral("Couldn't take it out of your calendar: ") + *problem);
    } else {
        m_kept.removeIf([&](const Kept &k) { return k.slot.id() == slotId; });
        setTimeProblem(QString());
        loadEvents();
    }
    build();
}

// ---- work handed to the assistant -----------------------------------------------------

std::optional<brief::Event> WorkPage::upcomingMeeting() const
{
    // The earliest timed, busy event after now; the first listed among equal starts.
    std::optional<brief::Event> next;
    for (const brief::Event &event : m_events) {
        if (event.allDay || !event.busy || !event.start.isValid() || event.start <= m_builtAt)
            continue;
        if (!next || event.start < next->start)
            next = event;
    }
    return next;
}

QVariantList WorkPage::prepareFor() const
{
    QVariantList rows;
    if (!m_services.ask || m_calendarBlocked)
        return rows;
    if (const std::optional<brief::Event> event = upcomingMeeting())
        rows << QVariantMap{{QStringLiteral("id"), event->id},
                            {QStringLiteral("title"), plainName(event->title.isEmpty() ? QStringLiteral("the next meeting") : event->title)},
                            {QStringLiteral("time"), m_services.timeText ? m_services.timeText(event->start) : localeTimeText(event->start)}};
    return rows;
}

bool WorkPage::askPlan()
{
    if (!m_services.ask || !m_loaded)
        return false;
    m_services.ask(planPrompt(m_items, m_slots, m_services.timeText));
    return true;
}

bool WorkPage::askStatus()
{
    if (!m_services.ask || !m_loaded)
        return false;
    m_services.ask(statusPrompt(m_projects, m_promises, m_items));
    return true;
}

bool WorkPage::askBlocking()
{
    if (!m_services.ask || !m_loaded)
        return false;
    m_services.ask(blockingPrompt(m_items, m_projects));
    return true;
}

bool WorkPage::askPrepare(const QString &eventId)
{
    if (!m_services.ask || m_calendarBlocked)
        return false;
    const std::optional<brief::Event> event = upcomingMeeting();
    if (!event || event->id != eventId)
        return false;
    m_services.ask(preparePrompt(*event, m_services.timeText));
    return true;
}

void WorkPage::setTimeProblem(const QString &text)
{
    m_timeProblem = text;
}

namespace {

QVariantMap pillMap(const GitHubFeed::Pill &pill)
{
    return {{QStringLiteral("text"), plainName(pill.text)},
            {QStringLiteral("symbol"), pill.symbol},
            {QStringLiteral("colour"), pill.colour}};
}

QString checkState(GitHubFeed::Check::State state)
{
    switch (state) {
    case GitHubFeed::Check::State::Passed:
        return QStringLiteral("passed");
    case GitHubFeed::Check::State::Failed:
        return QStringLiteral("failed");
    case GitHubFeed::Check::State::Skipped:
        return QStringLiteral("skipped");
    case GitHubFeed::Check::State::Running:
        break;
    }
    return QStringLiteral("running");
}

QVariantMap prRow(const GitHubFeed::PR &pr, bool own, const QDateTime &now)
{
    // The first nine checks as stations, and the first failure among them by name.
    QVariantList checks;
    QString failure;
    for (const GitHubFeed::Check &check : pr.checkList.mid(0, 9)) {
        const QString name = check.name.isEmpty() ? QStringLiteral("a check") : plainName(check.name);
        checks << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("state"), checkState(check.state)}};
        if (failure.isEmpty() && check.state == GitHubFeed::Check::State::Failed)
            failure = name;
    }
    // The first four reviewers as faces.
    QVariantList reviewers;
    for (const GitHubFeed::Reviewer &reviewer : pr.reviewerList.mid(0, 4)) {
        const QString login = plainName(reviewer.login);
        const InitialMark initial = initialMark(login);
        const auto badge = GitHubFeed::reviewBadge(reviewer.state);
        reviewers << QVariantMap{{QStringLiteral("login"), login},
                                 {QStringLiteral("initial"), initial.text},
                                 {QStringLiteral("tint"), initial.colour},
                                 {QStringLiteral("badge"), badge ? badge->first : QString()},
                                 {QStringLiteral("badgeColour"), badge ? badge->second : QString()},
                                 {QStringLiteral("tip"), login + QStringLiteral(": ") + GitHubFeed::reviewPhrase(reviewer.state)}};
    }
    const auto decision = GitHubFeed::reviewDecisionLabel(pr.review);
    const bool linked = pr.url.has_value();
    return {{QStringLiteral("id"), pr.id()},
            {QStringLiteral("line"), plainName(pr.repo + QStringLiteral(" #") + QString::number(pr.number))},
            {QStringLiteral("draft"), pr.draft},
            {QStringLiteral("agent"), pr.agent.value_or(QString())},
            {QStringLiteral("agentBrand"), agentBrand(pr.agent.value_or(QString()))},
            {QStringLiteral("title"), plainName(pr.title)},
            {QStringLiteral("branch"), own ? plainName(pr.branch) : QString()},
            {QStringLiteral("base"), pr.base.isEmpty() ? QStringLiteral("main") : plainName(pr.base)},
            {QStringLiteral("checks"), checks},
            {QStringLiteral("pill"), pillMap(GitHubFeed::checksPill(pr.checks))},
            {QStringLiteral("reviewers"), reviewers},
            {QStringLiteral("failure"), failure},
            {QStringLiteral("additions"), pr.additions},
            {QStringLiteral("deletions"), pr.deletions},
            {QStringLiteral("greenBlocks"), GitHubFeed::diffBlocks(pr.additions, pr.deletions).first},
            {QStringLiteral("redBlocks"), GitHubFeed::diffBlocks(pr.additions, pr.deletions).second},
            {QStringLiteral("decision"), decision ? pillMap(*decision) : QVariantMap()},
            {QStringLiteral("age"), GitHubFeed::ageText(pr.updated, now)},
            {QStringLiteral("canOpen"), linked},
            {QStringLiteral("canAskReview"), linked && !own},
            {QStringLiteral("canAskWhy"), linked && own && pr.checks.kind == GitHubFeed::Checks::Kind::Failing}};
}

} // namespace

QVariantMap WorkPage::code() const
{
    QVariantMap card{{QStringLiteral("shown"), bool(m_services.github)}};
    if (!m_services.github)
        return card;
    if (!m_github) {
        card.insert(QStringLiteral("state"), QStringLiteral("loading"));
        return card;
    }
    if (!*m_github) {
        const GitHubFeed::Problem &problem = m_github->error();
        QString message;
        QString command = QStringLiteral("gh auth login");
        switch (problem.kind) {
        case GitHubFeed::Problem::Kind::NoTool:
            message = QStringLiteral("Mivel reads your pull requests, checks and issues through GitHub's own command-line tool. Install it and sign in once:");
            command = QStringLiteral("sudo apt install gh && gh auth login");
            break;
        case GitHubFeed::Problem::Kind::SignedOut:
            message = QStringLiteral("GitHub's command-line tool is here but not signed in. Sign in once:");
            break;
        case GitHubFeed::Problem::Kind::Failed:
            // What gh said stays in the log; a sign-in is offered only when gh said something.
            message = QStringLiteral("GitHub didn't answer just now. It'll try again in a few minutes.");
            if (problem.message.isEmpty())
                command.clear();
            break;
        }
        card.insert(QStringLiteral("state"), QStringLiteral("setup"));
        card.insert(QStringLiteral("title"), QStringLiteral("See your pull requests here"));
        card.insert(QStringLiteral("message"), message);
        card.insert(QStringLiteral("command"), command);
        return card;
    }
    const GitHubFeed::Feed &feed = **m_github;
    const QDateTime &at = m_builtAt.isValid() ? m_builtAt : now();
    int failing = 0;
    QVariantList review;
    QVariantList mine;
    QVariantList issues;
    for (const GitHubFeed::PR &pr : feed.review)
        review << prRow(pr, false, at);
    for (const GitHubFeed::PR &pr : feed.mine) {
        mine << prRow(pr, true, at);
        failing += pr.checks.kind == GitHubFeed::Checks::Kind::Failing ? 1 : 0;
    }
    for (const GitHubFeed::Issue &issue : feed.issues)
        issues << QVariantMap{{QStringLiteral("id"), issue.id()},
                              {QStringLiteral("line"), plainName(issue.repo + QStringLiteral(" #") + QString::number(issue.number))},
                              {QStringLiteral("title"), plainName(issue.title)},
                              {QStringLiteral("age"), issue.updated ? QStringLiteral("updated ") + GitHubFeed::ageText(issue.updated, at) : QString()},
                              {QStringLiteral("canOpen"), issue.url.has_value()}};
    card.insert(QStringLiteral("state"), QStringLiteral("feed"));
    card.insert(QStringLiteral("account"), feed.account ? QStringLiteral("GitHub · ") + plainName(*feed.account) : QString());
    // A good feed kept through a failed read says when the read failed.
    card.insert(QStringLiteral("stale"), m_githubFailedAt.isValid() && m_services.timeText
                                             ? QStringLiteral("Couldn't refresh at ") + m_services.timeText(m_githubFailedAt) +
                                                   QStringLiteral("; trying again in five minutes")
                                         : m_githubFailedAt.isValid() ? QStringLiteral("Couldn't refresh; trying again in five minutes")
                                                                      : QString());
    card.insert(QStringLiteral("counts"), QVariantMap{{QStringLiteral("review"), int(feed.review.size())},
                                                      {QStringLiteral("mine"), int(feed.mine.size())},
                                                      {QStringLiteral("failing"), failing},
                                                      {QStringLiteral("issues"), int(feed.issues.size())}});
    card.insert(QStringLiteral("review"), review);
    card.insert(QStringLiteral("mine"), mine);
    card.insert(QStringLiteral("issues"), issues);
    return card;
}

const GitHubFeed::PR *WorkPage::pullRequest(const QString &id) const
{
    if (!m_github || !*m_github)
        return nullptr;
    for (const QList<GitHubFeed::PR> *list : {&(*m_github)->review, &(*m_github)->mine})
        for (const GitHubFeed::PR &pr : *list)
            if (pr.id() == id)
                return &pr;
    return nullptr;
}

bool WorkPage::copyCodeCommand()
{
    const QString command = code().value(QStringLiteral("command")).toString();
    if (command.isEmpty())
        return false;
    return QtClipboardWriter().writeText(command);
}

bool WorkPage::openCode(const QString &id)
{
    std::optional<QUrl> url;
    if (const GitHubFeed::PR *pr = pullRequest(id))
        url = pr->url;
    else if (m_github && *m_github)
        for (const GitHubFeed::Issue &issue : (*m_github)->issues)
            if (issue.id() == id)
                url = issue.url;
    if (!url)
        return false;
    if (m_services.openUrl && m_services.openUrl(*url))
        return true;
    setProblem(QStringLiteral("Couldn't open ") + url->toString() + QStringLiteral(" in the browser."));
    return false;
}

bool WorkPage::askReview(const QString &id)
{
    const GitHubFeed::PR *pr = pullRequest(id);
    if (!m_services.ask || !pr || !pr->url)
        return false;
    const bool asked = std::any_of((*m_github)->review.cbegin(), (*m_github)->review.cend(),
                                   [&id](const GitHubFeed::PR &each) { return each.id() == id; });
    if (!asked)
        return false;
    m_services.ask(QStringLiteral("Review this pull request and tell me what matters: ") + pr->url->toString(QUrl::FullyEncoded));
    return true;
}

bool WorkPage::askWhyFailing(const QString &id)
{
    const GitHubFeed::PR *pr = pullRequest(id);
    if (!m_services.ask || !pr || !pr->url || pr->checks.kind != GitHubFeed::Checks::Kind::Failing)
        return false;
    const bool own = std::any_of((*m_github)->mine.cbegin(), (*m_github)->mine.cend(),
                                 [&id](const GitHubFeed::PR &each) { return each.id() == id; });
    if (!own)
        return false;
    m_services.ask(QStringLiteral("Why are the checks failing on ") + pr->url->toString(QUrl::FullyEncoded) +
                   QStringLiteral("? Read the failing job's log and say what to fix."));
    return true;
}

} // namespace mivel::work
