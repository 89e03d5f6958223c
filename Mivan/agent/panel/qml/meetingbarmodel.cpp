#include "agent/panel/qml/meetingbarmodel.h"

#include "agent/chat/chat.h"
#include "agent/panel/meetingsummary.h"
#include "agent/panel/qml/panelcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace mivel {

MeetingBarModel::MeetingBarModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
    , m_notes(context.services().meetingNotes)
{
    if (m_notes) {
        connect(m_notes, &MeetingNotesSource::changed, this, &MeetingBarModel::follow);
        follow();
    }
}

void MeetingBarModel::follow()
{
    const bool active = m_notes && m_notes->active();
    if (active) {
        m_recording = m_notes->transcriptPath().value_or(QString());
        m_recordingTitle = m_notes->title();
    } else if (m_wasActive && !m_recording.isEmpty() && QFileInfo::exists(m_recording)) {
        m_kept = m_recording;
        m_keptTitle = m_recordingTitle;
    }
    m_wasActive = active;
    Q_EMIT changed();
}

QString MeetingBarModel::keptLine() const
{
    if (m_kept.isEmpty())
        return {};
    QString shown = QDir::toNativeSeparators(m_kept);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QStringLiteral("~") + shown.mid(home.size());
    return QStringLiteral("The notes of \u201C") + m_keptTitle + QStringLiteral("\u201D are kept in ") + shown;
}

void MeetingBarModel::openKept()
{
    if (m_kept.isEmpty())
        return;
    (void)m_context.openLink(QUrl::fromLocalFile(m_kept).toString());
}

void MeetingBarModel::dismissKept()
{
    m_kept.clear();
    m_keptTitle.clear();
    Q_EMIT changed();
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
