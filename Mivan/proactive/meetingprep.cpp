#include "proactive/meetingprep.h"

#include "proactive/notifier.h"
#include "proactive/proactivesettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace mivel {

MeetingPrep::MeetingPrep(ProactiveSettings &settings, Notifier &notifier, Calendar calendar,
                         std::function<bool()> routineOn, std::function<QString(const QDateTime &)> time,
                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_notifier(notifier)
    , m_calendar(std::move(calendar))
    , m_routineOn(std::move(routineOn))
    , m_time(std::move(time))
{
}

namespace {
Q_LOGGING_CATEGORY(lcMeetings, "mivel.meetings")
// An offered meeting is remembered this long past its start.
constexpr qint64 kRememberedSeconds = 2 * 86400;
} // namespace

void MeetingPrep::keepIn(const QString &file)
{
    m_file = file;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return; // none yet
    const QJsonObject offered = QJsonDocument::fromJson(in.read(1 << 20)).object().value(QLatin1String("offered")).toObject();
    for (auto it = offered.begin(); it != offered.end(); ++it) {
        const QDateTime start = QDateTime::fromString(it.value().toString(), Qt::ISODate);
        if (!start.isValid())
            continue;
        m_prepped.insert(it.key());
        m_starts.insert(it.key(), start);
    }
}

void MeetingPrep::save(const QDateTime &now)
{
    for (auto it = m_starts.begin(); it != m_starts.end();) {
        if (it.value().secsTo(now) > kRememberedSeconds) {
            m_prepped.remove(it.key());
            it = m_starts.erase(it);
        } else {
            ++it;
        }
    }
    if (m_file.isEmpty())
        return;
    QJsonObject offered;
    for (auto it = m_starts.cbegin(); it != m_starts.cend(); ++it)
        offered.insert(it.key(), it.value().toUTC().toString(Qt::ISODate));
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(QJsonDocument(QJsonObject{{QStringLiteral("offered"), offered}}).toJson(QJsonDocument::Compact)) < 0
        || !out.commit())
        qCWarning(lcMeetings).noquote() << "Couldn't keep the meetings offered in" << m_file << ":" << out.errorString();
}

QCoro::Task<void> MeetingPrep::checkMeetings(QDateTime now)
{
    if (!m_settings.meetingPrep() || (m_routineOn && m_routineOn()))
        co_return;
    if (!m_calendar || m_reading)
        co_return;
    const qint64 lead = qint64(std::clamp(m_settings.prepMinutes(), 0, kLongestLeadMinutes)) * 60;
    m_reading = true;
    QPointer<MeetingPrep> self(this);
    auto reading = m_calendar(now, now.addSecs(lead + kStartedSeconds));
    const std::optional<QList<CalendarEvent>> events = co_await std::move(reading);
    if (!self)
        co_return;
    m_reading = false;
    if (!events)
        co_return;
    // The choice may have changed while the calendar was read.
    if (!m_settings.meetingPrep() || (m_routineOn && m_routineOn()))
        co_return;
    const QList<MeetingNotice> notices = meetingNotices(*events, now, lead, m_prepped, m_time);
    if (notices.isEmpty())
        co_return;
    for (const MeetingNotice &notice : notices) {
        m_prepped.insert(notice.key);
        for (const CalendarEvent &event : *events)
            if (meetingKey(event) == notice.key)
                m_starts.insert(notice.key, event.start);
        m_notifier.post(notice.title, notice.body, kMeetingBriefPrompt);
    }
    save(now);
}

} // namespace mivel
