#include "agent/chat/activity.h"

#include "agent/chat/tooltitles.h"

#include <utility>

namespace mivel {

Activity::Activity(QString toolID, QString tool)
    : m_toolID(std::move(toolID))
    , m_tool(std::move(tool))
{
}

void Activity::setFinished(bool finished)
{
    if (m_finished == finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged();
    Q_EMIT titleChanged();
}

void Activity::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    const bool wasFailed = this->failed();
    m_failed = failed;
    if (wasFailed != this->failed())
        Q_EMIT failedChanged();
    Q_EMIT titleChanged();
}

void Activity::setStopped()
{
    if (m_stopped)
        return;
    const bool wasFailed = failed();
    m_stopped = true;
    if (!wasFailed)
        Q_EMIT failedChanged();
    if (m_finished)
        Q_EMIT titleChanged();
    else
        setFinished(true);
}

ToolOutcome Activity::outcome() const
{
    if (m_failed)
        return ToolOutcome::Failed;
    if (m_stopped)
        return ToolOutcome::Stopped;
    return m_finished ? ToolOutcome::Succeeded : ToolOutcome::Running;
}

QString Activity::title() const
{
    return toolActivityTitle(m_tool, outcome());
}

} // namespace mivel
