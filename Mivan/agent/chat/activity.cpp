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
}

void Activity::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    Q_EMIT failedChanged();
}

QString Activity::title() const
{
    return toolActivityTitle(m_tool, m_finished);
}

} // namespace mivel
