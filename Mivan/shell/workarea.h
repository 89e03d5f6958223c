#pragma once

// The work page as an area of the root: the dashboard's section "work" (Ctrl+3,
// "mivel://dashboard?section=work") over the work page model, fed through what the root hands
// in: the coding agents of the computer monitor, the dev servers, promises and mails waiting for
// an answer, raising a window, showing a folder and opening a web address (a folder a tile opens
// goes to the desktop's default app for folders unless the root hands in its own). Its badge counts the
// coding agents waiting for the user. After each change of the monitor's coding agents it records
// the runs that ended ("work.agentRuns") and today's lanes ("work.agentDay"), page or no page. At shut-down the recording stops and
// each page's worker is waited for.

#include "app/area.h"
#include "work/agentlanes.h"
#include "work/workpage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mivel {

class WorkArea final : public Area
{
public:
    // What the root hands in: the page model's services (its settings, sources and actions).
    using Parts = work::WorkPage::Services;

    explicit WorkArea(Parts parts);
    ~WorkArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("work"); }
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    void shutDown() override;

    // The pages made for the dashboard windows, still alive.
    [[nodiscard]] QList<work::WorkPage *> pages() const;

    // What the palette's work commands stand on (the root makes the commands):
    // the week's best two hours on weekdays, as start and end hour; none without a week.
    [[nodiscard]] std::optional<std::pair<int, int>> bestStretch() const;
    // "Deep work" kept in the calendar from `start` for `minutes`, with the journal entry that
    // takes it out again; why not, when it wasn't written.
    [[nodiscard]] std::expected<QUuid, QString> keepFocusBlock(const QDateTime &start, int minutes) const;
    // The folders an agent can be started in: those of the first four projects of the week's
    // screen time (while the memory is on), the coding agents' token use and the running agents
    // (a project without a folder is skipped, not replaced).
    [[nodiscard]] QList<work::Project> startFolders(const QDateTime &now) const;
    // Starts Claude Code in a new terminal in `path`, a folder offered now; why not, when it didn't.
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> startAgent(QString path) const;

private:
    void recordRuns();

    Parts m_parts;
    std::unique_ptr<QObject> m_recorder; // follows the agents while the area runs
    std::shared_ptr<work::AgentDay> m_day; // today's agent lanes (the pages read them too)
    QList<AgentProcess> m_seen;          // the agents of the last change
    mutable QList<QPointer<work::WorkPage>> m_pages;
    bool m_shutDown = false;
};

} // namespace mivel
