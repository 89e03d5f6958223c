#include "agent/panel/qml/meetingbarmodel.h"

#include "agent/chat/chat.h"
#include "agent/panel/meetingsummary.h"
#include "agent/panel/qml/panelcontext.h"

namespace mivel {

MeetingBarModel::MeetingBarModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
    , m_notes(context.services().meetingNotes)
{
    if (m_notes)
        connect(m_notes, &MeetingNotesSource::changed, this, &MeetingBarModel::changed);
}

bool MeetingBarModel::active() const
{
    return m_notes && m_notes->active();
}

QString MeetingBarModel::title() const
{
    return QStringLiteral("Taking notes \u00B7 ") + (m_notes ? m_notes->title() : QString());
}

bool MeetingBarModel::hasStarted() const
{
    return m_notes && m_notes->started().has_value();
}

QDateTime MeetingBarModel::started() const
{
    return m_notes ? m_notes->started().value_or(QDateTime()) : QDateTime();
}

QString MeetingBarModel::statusLine() const
{
    return m_notes ? MeetingSummary::statusLine(m_notes->lines(), m_notes->problem()) : QString();
}

QString MeetingBarModel::elapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

QString MeetingBarModel::elapsed(const QDateTime &now) const
{
    return hasStarted() ? elapsedText(started().secsTo(now)) : QString();
}

void MeetingBarModel::stopAndSummarize()
{
    (void)MeetingSummary::stopAndSummarize(m_notes, QPointer<Chat>(&m_context.chat()));
}

} // namespace mivel
