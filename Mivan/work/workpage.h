#pragma once

// The dashboard's work page model: the next move and the rest of the work queue, the coding
// agents running now with what they said last, and the week's projects (from the screen time,
// the token logs, the running agents and the dev servers) with their git state
// and the dev servers running in them, the tracker's issues and the code feed (pull requests to
// review, the user's own with their checks, issues assigned on GitHub) while on screen. It gathers its inputs when reloaded: the agents and the
// token summary from the coding-agent monitor (watched while the page is on screen), promises
// and mails waiting for an answer from their stores, and on a worker of its own the servers'
// scan, the git state of each project (cached for 30 s) and the waiting agents' last words.
// Stopping an agent or a server asks first; text from processes and repositories is plain.
// Results that arrive after the page is gone are dropped. Main thread.

#include "codingagents/agentwatch.h"
#include "codingagents/tokenusage.h"
#include "day/daystats.h"
#include "monitor/devserverrows.h"
#include "monitor/processstop.h"
#include "work/agentlanes.h"
#include "work/connectors.h"
#include "work/projectuse.h"
#include "work/daystrip.h"
#include "work/gitstate.h"
#include "work/githubfeed.h"
#include "work/keeptime.h"
#include "work/workcommand.h"
#include "work/workplan.h"
#include "work/worklimits.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

namespace mivel {

class DevServerWatch;
class MailClient;
class ProcSource;
class SettingsStore;
class TerminalLauncher;
class UndoJournal;

namespace work {

class WorkPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QVariantMap nextMove READ nextMove NOTIFY changed)
    Q_PROPERTY(QVariantList queue READ queueRows NOTIFY changed)
    Q_PROPERTY(QVariantList agents READ agentRows NOTIFY changed)
    // The week's projects: [{id, name, path, tint, status, quiet, hours (the week's screen time,
    // "—" under three minutes), bars (a day each, oldest first, against the largest day or a
    // quarter hour, 0 to 1), line, changes, lastCommit, servers, tip (the path, else the name),
    // canOpen, canStart, canShow (a path and the service for Open, Agent and Show in Files)}].
    Q_PROPERTY(QVariantList projects READ projectRows NOTIFY changed)
    Q_PROPERTY(int doneToday READ doneToday NOTIFY changed)
    // The titles marked done today, the oldest first.
    Q_PROPERTY(QStringList doneList READ doneList NOTIFY changed)
    // The next move with nothing in the queue: {line ("Nothing is waiting on you", "You cleared 3
    // things today"), deep ("<title> · 14:00–15:30" of the first deep-work slot, or ""), kept}.
    Q_PROPERTY(QVariantMap allClear READ allClear NOTIFY changed)
    // The quick replies of the queue after the next move, kept together in the next free time:
    // {count, line ("2 quick ones, about 15 min"), when ("together at 14:00, in your next free
    // time"), shown (two or more and free time left), kept}.
    Q_PROPERTY(QVariantMap quick READ quick NOTIFY changed)
    // Where an item can be handed to a coding agent: the projects with a folder, [{name, path}];
    // empty when agents aren't started here.
    Q_PROPERTY(QVariantList handOff READ handOff NOTIFY changed)
    // "Your recap" from the recap hour on (and only with somewhere to open it).
    Q_PROPERTY(bool late READ late NOTIFY changed)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings CONSTANT)
    // Today's finished runs in all (the list holds the latest six).
    Q_PROPERTY(int doneRunCount READ doneRunCount NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // The problem is an agent or a server still running after its stop: Force, which asks first.
    Q_PROPERTY(bool canForce READ canForce NOTIFY problemChanged)
    // While on (the pointer over the agents or the project tiles, a confirmation open) the agents,
    // the tiles and each tile's servers keep the places they were shown in; one gone since stays
    // as a greyed placeholder ("gone") until the hold ends.
    Q_PROPERTY(bool holdOrder READ holdOrder WRITE setHoldOrder NOTIFY changed)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // The account's limits: {real, rows: [{label, value, tone, fraction}], caption, canAsk,
    // installed, problem (a failure to turn them on asked from the agents card)}.
    Q_PROPERTY(QVariantMap limits READ limits NOTIFY changed)
    // "Your AI today": `agentToday` (work/agenttoday.h) over the limits, the token summary,
    // today's lanes and the agents running, with {shown} (someone who uses Claude Code, an agent
    // running or one that ran today) and {live} (`livePills` of the agents running and today's runs).
    Q_PROPERTY(QVariantMap today READ today NOTIFY changed)
    // "AI use by project": the week's token use by project (`projectUse`, work/projectuse.h), read
    // once a build; {} without token logs of a project.
    Q_PROPERTY(QVariantMap projectUse READ projectUse NOTIFY changed)
    // What the page reads on this computer without a sign-in: [{title, detail, symbol, found}].
    Q_PROPERTY(QVariantList sources READ sourceRows NOTIFY changed)
    // The remote services the app signs in to and the card of the one picked (`connectorsMap`,
    // work/connectors.h, read afresh at every read); empty when no catalogue is handed in.
    Q_PROPERTY(QVariantMap connectors READ connectors NOTIFY changed)
    // The switch of Claude's limits: {on, detail, button, tip, problem (asked from it)}.
    Q_PROPERTY(QVariantMap limitsSwitch READ limitsSwitch NOTIFY changed)
    // Where an agent can be started: the first four projects with a folder, [{name, path}];
    // empty when no terminal launcher is handed in.
    Q_PROPERTY(QVariantList startFolders READ startFolders NOTIFY changed)
    // A start under way (its Start is busy), and the last start's failure.
    // Whether agents can be started from here at all (a terminal to start them in).
    Q_PROPERTY(bool canStart READ canStart CONSTANT)
    Q_PROPERTY(bool starting READ starting NOTIFY startChanged)
    Q_PROPERTY(QString startProblem READ startProblem NOTIFY startChanged)
    // Today's finished agent runs, the latest first: [{id, kind, folder, text}].
    Q_PROPERTY(QVariantList doneRuns READ doneRuns NOTIFY changed)
    // The time card: {shown, readable, status, full, problem, rows: [{id, time, tint, title,
    // detail, free, kept}]} (the first five slots; a slot kept here stays listed as kept).
    Q_PROPERTY(QVariantMap time READ timeCard NOTIFY changed)
    // Today from 8 to 8 under the time card (`stripMap`), made once a build.
    Q_PROPERTY(QVariantMap strip READ strip NOTIFY changed)
    // Today's agent lanes (`swimlanes` over "work.agentDay"), read once a build.
    Q_PROPERTY(QVariantMap lanes READ lanes NOTIFY changed)
    // Whether work can be handed to the assistant, and the meeting it can prepare the user for:
    // [{id, title, time}] of the earliest timed, busy event after now (none: empty).
    Q_PROPERTY(bool canAsk READ canAsk CONSTANT)
    Q_PROPERTY(QVariantList prepareFor READ prepareFor NOTIFY changed)
    // The code card: {shown, state ("loading", "setup", "feed"), title, message, command,
    // account, counts: {review, mine, failing, issues}, review, mine: [pull request rows],
    // issues: [{id, line, title, age, canOpen}]}. A pull request row: {id, line, draft, agent,
    // title, branch, base, checks: [{name, state}], pill: {text, symbol, colour}, reviewers:
    // [{login, initial, tint, badge, badgeColour, tip}], additions, deletions, decision: {text,
    // colour}, age, canOpen, canAskReview, canAskWhy}. Text from GitHub is plain.
    Q_PROPERTY(QVariantMap code READ code NOTIFY codeChanged)
    // The span of the Focus part in days, 7 or 30 ("work.range": 30 is 30, anything else 7).
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY changed)
    // The Focus part: {state ("memoryOff", "loading", "empty", "focus"), loadingText, canBlock,
    // kept, problem} and, with a span read, the figures of `focusMap` (work/focusweek.h).
    Q_PROPERTY(QVariantMap focus READ focus NOTIFY changed)
public:
    // The coding agents, as the monitor has them.
    struct Agents {
        std::function<QList<AgentProcess>()> list;
        std::function<bool()> scanned;
        std::function<std::optional<TokenUsage::Summary>()> tokens;
        // Ends an agent (its start ticks checked; SIGKILL when forced), waits for it to go and
        // scans again; how it went.
        std::function<QCoro::Task<StopResult>(AgentProcess, bool force)> stop;
        // The monitor sampled (and the agents kept fresh) while on.
        std::function<void(bool on)> watch;
        // Calls `changed` (while `receiver` lives) when the agents or the tokens changed.
        std::function<void(QObject *receiver, std::function<void()> changed)> follow;
    };
    // The screen memory's work days.
    struct Memory {
        // Whether the memory can be read now (none: not in this build).
        std::function<bool()> on;
        // The last seven days and the seven before, as the dashboard read them last (none: not
        // read yet).
        std::function<std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>>()> week;
        // Calls `changed` (while `receiver` lives) when the dashboard read the week again.
        std::function<void(QObject *receiver, std::function<void()> changed)> follow;
        // The session reader for the 30-day span: asked on the main thread, run on the page's
        // worker (none, or an empty reader: not read). The distractions the days count by.
        std::function<day::SessionReader()> sessions;
        QStringList distractions;
    };
    // The remote services of the connections catalogue and their sign-ins (none: no "Your tools").
    struct Connectors {
        std::function<QList<ConnectorService>()> services;
        std::function<std::optional<ConnectorSignIn>(const QString &id)> signIn;
        // Signs in through the browser; the failure's words for the user.
        std::function<QCoro::Task<std::expected<void, QString>>(QString id)> connect;
        // Revokes where the service offers it and forgets the sign-in; never fails.
        std::function<QCoro::Task<>(QString id)> disconnect;
        // Calls `changed` on `receiver` whenever a saved sign-in changes (none: not followed).
        std::function<void(QObject *receiver, std::function<void()> changed)> follow;
    };
    struct Services {
        Agents agents;
        Connectors connectors;
        SettingsStore *settings = nullptr; // "work.rules", "work.doneToday"
        DevServerWatch *servers = nullptr; // none: no servers
        const ProcSource *proc = nullptr;  // the process tree an agent's window is looked for in
        // The user's open promises made since a time (none: no promises).
        std::function<QCoro::Task<QList<brief::Promise>>(QDateTime since)> promises;
        // The calendar's events overlapping [from, to) (none: no meetings).
        std::function<QCoro::Task<brief::Events>(QDateTime from, QDateTime to)> events;
        // Mails waiting for an answer, and closing one (none: none listed).
        std::function<QList<LooseEnd>()> waiting;
        std::function<std::expected<void, QString>(const QString &key)> closeWaiting;
        // Marks a promise done (its key, and the place it was made: "<app>|<source>"); the
        // mark's save can fail.
        std::function<std::expected<void, QString>(const QString &key, const QString &place)> promiseDone;
        // Raises the window of a process; false when it has none.
        std::function<bool(std::int32_t pid)> activate;
        // Shows a folder in the file manager.
        std::function<QCoro::Task<std::expected<void, QString>>(QString path)> showFolder;
        // Opens a folder with its default app; false when nothing opened it (none: no Open).
        std::function<bool(const QString &path)> openFolder;
        // Opens a web address in the browser.
        std::function<bool(const QUrl &)> openUrl;
        // Starts a program in a new terminal window (none: agents aren't started here).
        std::shared_ptr<TerminalLauncher> terminal;
        // Where Claude Code is installed (an absolute path), or none.
        std::function<QCoro::Task<std::optional<QString>>()> locateClaude;
        QString home;
        QString git = QStringLiteral("/usr/bin/git");
        std::function<QDateTime()> clock; // none: the system's
        // Hours and minutes as the desktop's clock shows them (none: the locale's).
        TimeText timeText;
        int refreshEvery = 10000;         // ms, while on screen
        std::chrono::milliseconds stopWait{3000}; // how long a stopped server is given to go
        std::chrono::milliseconds gitTimeout{4000};
        // Today's free time between the busy events, from `now` to the end of the working day
        // (none: no time card).
        std::function<QList<FreeSpan>(const QList<brief::Event> &events, const QDateTime &now)> freeTime;
        // Where Keep writes (none: the calendar settings) and the journal that takes it out
        // again (none: no Keep).
        std::function<KeepTarget()> calendar;
        UndoJournal *journal = nullptr;
        // Undoes a journal entry; the text is what didn't go back (none: all of it did).
        std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
        // The week from the screen memory: the Focus part and the palette's focus block.
        Memory memory;
        // Shows the panel and sends a request there in a fresh chat, as the user's own (none:
        // nothing is handed to the assistant).
        std::function<void(const QString &text)> ask;
        // Reply: the mail client that opens a waiting mail, and the Message-ID stored for a mail
        // key by the mail reader (none: not looked up).
        std::shared_ptr<MailClient> mail;
        std::function<std::optional<QString>(const QString &key)> messageId;
        // Opens an application by its desktop-file id (a promise's app); false when it didn't.
        std::function<bool(const QString &desktopId)> openApp;
        // Opens the settings window at a tab ("memory", "general") (none: no such button).
        std::function<void(const QString &tab)> openSettings;
        // The hour from which the day's recap is due, and opening it (none: no "Your recap").
        std::function<int()> recapHour;
        std::function<void()> openRecap;
        // Today's agent lanes (none: read from the settings at each build).
        std::function<QList<AgentLane>(const QDateTime &now)> lanes;
        // The tracker's open issues as work items (none: no tracker).
        std::function<QCoro::Task<QList<Item>>(QDateTime now)> issues;
        // The code feed through gh, and whether gh is installed (none: no code card).
        std::function<QCoro::Task<GitHubFeed::Result>(QDateTime now)> github;
        std::function<bool()> ghFound;
    };

    explicit WorkPage(Services services, QObject *parent = nullptr);
    ~WorkPage() override;

    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] QVariantMap nextMove() const;
    [[nodiscard]] QVariantList queueRows() const;
    [[nodiscard]] QVariantList agentRows() const;
    [[nodiscard]] QVariantList projectRows() const;
    [[nodiscard]] int doneToday() const;
    [[nodiscard]] QStringList doneList() const;
    [[nodiscard]] QVariantMap allClear() const;
    [[nodiscard]] QVariantMap quick() const;
    [[nodiscard]] QVariantList handOff() const;
    [[nodiscard]] bool late() const;
    [[nodiscard]] bool canOpenSettings() const { return bool(m_services.openSettings); }
    [[nodiscard]] int doneRunCount() const { return m_runCount; }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool canForce() const { return m_forceAgent.has_value() || m_forceServer.has_value(); }
    [[nodiscard]] bool holdOrder() const { return m_hold; }
    void setHoldOrder(bool hold);
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool on);
    [[nodiscard]] QVariantMap limits() const { return m_limits; }
    [[nodiscard]] QVariantMap today() const { return m_today; }
    [[nodiscard]] QVariantList sourceRows() const { return m_sources; }
    [[nodiscard]] QVariantMap projectUse() const { return m_projectUse; }
    [[nodiscard]] QVariantMap limitsSwitch() const;
    [[nodiscard]] QVariantMap connectors() const;
    [[nodiscard]] QVariantList startFolders() const;
    [[nodiscard]] QVariantList doneRuns() const { return m_runs; }
    [[nodiscard]] QVariantMap timeCard() const;
    [[nodiscard]] QVariantMap strip() const { return m_strip; }
    [[nodiscard]] QVariantMap lanes() const { return m_lanes; }
    [[nodiscard]] bool canAsk() const { return bool(m_services.ask); }
    [[nodiscard]] QVariantList prepareFor() const;
    [[nodiscard]] QVariantMap code() const;
    [[nodiscard]] int range() const { return m_range; }
    void setRange(int days);
    [[nodiscard]] QVariantMap focus() const { return m_focus; }
    [[nodiscard]] const DayStrip &dayStripBuilt() const { return m_dayStrip; }
    [[nodiscard]] bool canStart() const { return m_services.terminal != nullptr; }
    [[nodiscard]] bool starting() const { return m_starting; }
    [[nodiscard]] QString startProblem() const { return m_startProblem; }
    // Claude Code's folder, where its settings and the limits script are (home's ".claude").
    [[nodiscard]] QString claudeFolder() const;

    // Gathers the inputs again (one worker pass at a time; a call meanwhile asks for another).
    Q_INVOKABLE void reload();
    // Whether a reload still reads.
    [[nodiscard]] bool reloading() const { return m_working || m_promising || m_eventsLoading || m_issuesLoading; }

    // ---- actions ----
    // The item's main action: an agent's window raised (else its folder shown), a meeting's
    // join link opened, a project's folder shown. False when the item has none.
    Q_INVOKABLE bool act(const QString &id);
    // Raises the window a running agent is in (its own, else its nearest parent's), else shows
    // its folder.
    Q_INVOKABLE bool answerAgent(int pid);
    // The next move shows the item after the current one (wrapping).
    Q_INVOKABLE void skip();
    // Out of the queue for three hours; until `tomorrow`.
    Q_INVOKABLE void later(const QString &id);
    Q_INVOKABLE void snoozeTomorrow(const QString &id);
    // 09:00 of the next calendar day, counted as nine hours after its midnight (08:00 or 10:00
    // on the clock when the clock changes that night).
    [[nodiscard]] static QDateTime tomorrow(const QDateTime &now);
    // A meeting's preparation asked of the assistant (its event's); false without one.
    Q_INVOKABLE bool prepareItem(const QString &id);
    // Handing an item to Claude Code in a project's folder asks first, as a start does: the task
    // is "<title>. <why>" (none for a project).
    Q_INVOKABLE QVariantMap askHandOff(const QString &id, const QString &path);
    // The quick replies kept as one "Quick replies" block at the start of the next free time;
    // the next move's deep-work slot kept. False (and nothing said) when it wasn't.
    Q_INVOKABLE bool keepQuick();
    Q_INVOKABLE bool keepDeep();
    // "Summarise the uncommitted changes in <path> …" asked of the assistant.
    Q_INVOKABLE bool askChanges(const QString &path);
    // The time card's "Allow calendar access": the same answer as the today page's question
    // (Mivel may read the calendar folders), then the page reads again; once refused, the
    // settings' General tab, where it is allowed.
    Q_INVOKABLE void allowCalendar();
    Q_INVOKABLE void openSettings(const QString &tab);
    Q_INVOKABLE void openRecap();
    // Put first, or no longer.
    Q_INVOKABLE void togglePin(const QString &id);
    // A promise marked done, a waiting mail closed; its title joins "done today".
    Q_INVOKABLE bool done(const QString &id);
    Q_INVOKABLE void showFolder(const QString &path);
    // A project tile's actions, by the project's id: its folder opened with its default app
    // (false, and the page says why, when it wasn't); the assistant asked where it stands (false
    // when not handed); put first or no longer (its id lower-cased in the rules' "first", which
    // lifts the queue's items of the same rule key), and whether it is put first now.
    Q_INVOKABLE bool openProject(const QString &id);
    Q_INVOKABLE bool askAboutProject(const QString &id);
    Q_INVOKABLE void toggleFirstProject(const QString &id);
    Q_INVOKABLE bool projectFirst(const QString &id) const;
    Q_INVOKABLE bool openServer(int port);
    // Stops ask first: {title, detail, button}; empty when there is nothing to stop.
    Q_INVOKABLE QVariantMap askStopAgent(int pid);
    Q_INVOKABLE QVariantMap askStopServer(int pid);
    // Turning on Claude's real limits writes into Claude Code's settings, so it asks first:
    // {title, detail, button, cancel}. `from` is where it was asked ("agents", "connectors"),
    // where a failure then shows.
    Q_INVOKABLE QVariantMap askLimits(const QString &from);
    // The Connectors part: the service shown in the card (GitHub at first), and its button:
    // a sign-in through the browser when it isn't connected, a sign-out when it is (as drawn
    // last). One at a time; false when one runs or the service has no button.
    Q_INVOKABLE void pickService(const QString &id);
    Q_INVOKABLE bool connectService(const QString &id);
    // Puts the user's own status line back; false (and the switch says why) when it failed.
    Q_INVOKABLE bool turnOffLimits();
    // Starting Claude Code runs a program that runs code, so it asks first: {title, detail,
    // button}; empty (and `startProblem` says why) when `path` isn't the folder of a project
    // listed now (the start card's or a tile's) or a start is under way. The task (trimmed; may be empty) reaches Claude Code as one argument
    // after "--".
    Q_INVOKABLE QVariantMap askStartAgent(const QString &path, const QString &task);
    // Carries out what was asked last; a stop's outcome shows in `problem` when it didn't go.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel();
    // Forcing the agent or server that didn't stop asks first: {title, detail, button}.
    Q_INVOKABLE QVariantMap askForce();
    Q_INVOKABLE void clearProblem();
    // Keeps the slot in the calendar (`keepTime`); false, and the card says why, when it wasn't.
    Q_INVOKABLE bool keep(const QString &slotId);
    // Takes a slot kept here out of the calendar again.
    Q_INVOKABLE void undoKeep(const QString &slotId);
    // Hands work to the assistant in a fresh chat: the rest of the day with its plan, the weekly
    // status update, what is blocking, the meeting of `prepareFor` (by id). False when not handed.
    Q_INVOKABLE bool askPlan();
    Q_INVOKABLE bool askStatus();
    Q_INVOKABLE bool askBlocking();
    Q_INVOKABLE bool askPrepare(const QString &eventId);
    // The code card's actions, by the row's id: its page in the browser; the assistant asked to
    // review a pull request, or why its checks fail. False when not done.
    Q_INVOKABLE bool openCode(const QString &id);
    Q_INVOKABLE bool askReview(const QString &id);
    Q_INVOKABLE bool askWhyFailing(const QString &id);
    // The set-up card's command on the clipboard, as plain text alone; false when it isn't.
    Q_INVOKABLE bool copyCodeCommand();
    // "Block it": tomorrow's best stretch of the span kept as "Deep work" in the calendar
    // (`keepTime`); false, and the part says why, when it wasn't. Undo takes it out again.
    Q_INVOKABLE bool blockStretch();
    Q_INVOKABLE void undoBlock();

    // Starts Claude Code (located now, an absolute path) in a new terminal in `path`, checked to
    // be a folder at the moment of the start; a task after "--" as one argument.
    [[nodiscard]] static QCoro::Task<std::expected<void, QString>> startClaude(
        std::shared_ptr<TerminalLauncher> terminal, std::function<QCoro::Task<std::optional<QString>>()> locate,
        QString path, QString task);

    // What the page built last (tests, the dashboard's badge).
    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] const QList<Project> &projectList() const { return m_projects; }
    [[nodiscard]] const QList<DevServer> &servers() const { return m_servers; }
    [[nodiscard]] const QList<Slot> &planned() const { return m_slots; }
    // Waits for the worker (the area's shut-down).
    void waitForWork();

    // The rules as stored ("work.rules"); an unreadable value is kept aside once under
    // "work.rules.unreadable" before anything is written over it.
    [[nodiscard]] static Rules loadRules(SettingsStore &settings);
    static void saveRules(SettingsStore &settings, const Rules &rules);
    // The titles marked done on `now`'s day ("work.doneToday": {"day", "titles"}, at most 40).
    [[nodiscard]] static QStringList doneTitles(const SettingsStore &settings, const QDateTime &now);
    static void addDone(SettingsStore &settings, const QString &title, const QDateTime &now);

signals:
    void changed();
    void startChanged();
    // A start went through: the terminal opened with Claude Code (the card clears its task).
    void agentStarted();
    void problemChanged();
    void onScreenChanged();
    void codeChanged();

private:
    struct Found {
        QList<DevServer> servers;
        QHash<QString, std::optional<GitState>> git; // by repository root
        QHash<QString, QString> roots;                // folder -> repository root
        QHash<std::int32_t, QString> said;            // agent pid -> last words
        QHash<std::int32_t, double> saidFor;          // agent pid -> its start, so a quote never moves to another agent
    };
    [[nodiscard]] QDateTime now() const;
    void build();
    [[nodiscard]] bool isKept(const QString &slotId) const;
    void readLimits(const QDateTime &at, const QList<AgentLane> &lanes);
    void buildTime(const QDateTime &at);
    [[nodiscard]] std::optional<brief::Event> upcomingMeeting() const;
    void setLimitsProblem(const QString &text, const QString &at);
    void startWork();
    void loadPromises();
    void loadEvents();
    void loadIssues();
    void loadGitHub();
    [[nodiscard]] const GitHubFeed::PR *pullRequest(const QString &id) const;
    void setProblem(const QString &text);
    void stopServerNow(const DevServer &server, bool force);
    [[nodiscard]] QVariantList agentRowsNow() const;
    [[nodiscard]] QVariantList projectRowsNow() const;
    [[nodiscard]] const Item *item(const QString &id) const;
    [[nodiscard]] const Project *project(const QString &id) const;
    [[nodiscard]] QVariantMap itemRow(const Item &item, const QDateTime &now) const;
    [[nodiscard]] int shownIndex() const;
    [[nodiscard]] QList<const Item *> quickItems() const;
    // The minutes kept for `n` quick replies: 5 each, at least 15, never past the end of the
    // first free span (the next meeting). Only with free time.
    [[nodiscard]] int quickMinutes(qsizetype n) const;
    QCoro::Task<> replyNow(LooseEnd person);
    QCoro::Task<> stopAgentNow(AgentProcess agent, bool force);
    QCoro::Task<> connectNow(QString id, bool connected);
    QCoro::Task<> showFolderNow(QString path);
    QCoro::Task<> startAgentNow(QString path, QString task);
    void setStartProblem(const QString &text);
    void setTimeProblem(const QString &text);
    QCoro::Task<> undoKeepNow(QString slotId, QUuid entry);
    QCoro::Task<> undoBlockNow(QUuid entry);
    void buildFocus(const QDateTime &at, bool memoryOn,
                    const std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> &week);
    void loadMonth();

    Services m_services;
    std::unique_ptr<QThreadPool> m_pool;
    QTimer *m_timer = nullptr;
    bool m_loaded = false;
    bool m_working = false;
    bool m_again = false;
    bool m_promising = false;
    bool m_eventsLoading = false;
    QList<brief::Event> m_events;
    bool m_calendarBlocked = false;
    QList<FreeSpan> m_free;
    QList<Slot> m_slots;             // the plan of the last build, kept slots in it
    DayStrip m_dayStrip;             // and today's strip over it
    QVariantMap m_strip;
    QVariantMap m_lanes;
    struct Kept {
        Slot slot;
        QUuid entry;
    };
    QList<Kept> m_kept;              // kept from this page while on screen
    QString m_timeProblem;
    bool m_onScreen = false;
    bool m_gone = false;
    QList<brief::Promise> m_promises;
    Found m_found;
    QHash<QString, QDateTime> m_gitAt; // repository root -> when read
    QDateTime m_builtAt; // the one moment of the last build
    QList<Item> m_items;
    QList<Project> m_projects;
    QHash<QString, QList<double>> m_projectDays; // the week's hours a day, by project key
    QList<DevServer> m_servers;
    QList<AgentProcess> m_agents;
    int m_skip = 0;                  // Skip pressed while the page lives: the next move is skip mod count
    bool m_quickKept = false;
    int m_runCount = 0;
    QString m_problem;
    std::optional<AgentProcess> m_stopAgent;
    std::optional<DevServer> m_stopServer;
    bool m_forcing = false;                  // the stop asked for is a forced one
    std::optional<AgentProcess> m_forceAgent; // still running after its stop
    std::optional<DevServer> m_forceServer;
    bool m_hold = false;
    QVariantList m_heldAgents;               // the rows as shown when the hold began
    QVariantList m_heldProjects;             // the tiles, each with its servers
    std::optional<QString> m_askLimits; // where turning on the limits was asked
    QString m_limitsProblem;
    QString m_limitsProblemAt; // "agents" or "connectors"
    bool m_limitsOn = false;
    QString m_pickedService = QStringLiteral("github");
    QString m_connecting;                     // the service whose connect or disconnect runs
    QHash<QString, QString> m_connectProblems; // a failed connect's words, by service
    QVariantMap m_limits;
    QVariantMap m_today;
    QVariantMap m_projectUse;
    QVariantList m_sources;
    QVariantList m_runs;
    QList<Item> m_issues;            // the tracker's, as last loaded
    bool m_issuesLoading = false;
    std::optional<GitHubFeed::Result> m_github; // none: not read yet
    QDateTime m_githubFailedAt;      // when the last read failed; invalid after a good one
    bool m_githubLoading = false;
    std::optional<std::pair<QString, QString>> m_startAgent; // folder, task
    bool m_starting = false;
    QString m_startProblem;
    int m_range = 7;
    // The 30 days shown and the 30 before, read from the memory for the 30-day span.
    std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> m_month;
    bool m_monthLoading = false;
    bool m_monthAgain = false;
    QVariantMap m_focus;
    std::optional<std::pair<int, int>> m_stretch; // the shown span's best stretch
    std::optional<QUuid> m_blocked;               // "Block it" from this page while on screen
    QString m_focusProblem;
};

} // namespace work
} // namespace mivel
