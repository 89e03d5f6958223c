#include "proactive/meetingtext.h"

#include "app/clocktext.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace mivel {

namespace {

constexpr auto kBodyEnd = "Click for a brief from your memory.";

bool isQuote(char32_t c)
{
    return c == U'"' || c == U'\u201C' || c == U'\u201D' || c == U'\u201E' || c == U'\u201F' || c == U'\u00AB'
        || c == U'\u00BB' || c == U'\u2033' || c == U'\uFF02';
}

// The first five named attendees, fenced, joined with ", ".
QString peopleOf(const CalendarEvent &event)
{
    QStringList names;
    for (const QString &name : event.attendees) {
        const QString fenced = fencedText(name, kMeetingNameLongest);
        if (!fenced.isEmpty() && names.size() < kMeetingPeopleShown)
            names << fenced;
    }
    return names.join(QStringLiteral(", "));
}

QString titleOf(const CalendarEvent &event)
{
    const QString title = fencedText(event.title, kMeetingTitleLongest);
    return title.isEmpty() ? QStringLiteral("Meeting") : title;
}

} // namespace

QString meetingKey(const CalendarEvent &event)
{
    const double seconds = double(event.start.toMSecsSinceEpoch()) / 1000.0;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    QString number = QString::fromLatin1(text, written.ptr - text);
    if (!number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return event.uid + u'-' + number;
}

QString fencedText(const QString &text, qsizetype most)
{
    QString out;
    out.reserve(std::min(text.size(), most + 1));
    bool space = false;
    qsizetype length = 0; // in characters, not UTF-16 units
    bool cut = false;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool blank = QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned;
        if (blank) {
            space = !out.isEmpty();
            continue;
        }
        if (length + (space ? 1 : 0) >= most) {
            cut = true;
            break;
        }
        if (space) {
            out += u' ';
            ++length;
            space = false;
        }
        if (isQuote(c))
            out += u'\'';
        else
            out += QString::fromUcs4(&c, 1);
        ++length;
    }
    if (cut)
        out += QStringLiteral("\u2026");
    return out;
}

QString meetingBriefText(const CalendarEvent &event, const QString &at)
{
    const QString people = peopleOf(event);
    return QStringLiteral("Brief me for my meeting \u201C") + titleOf(event) + QStringLiteral("\u201D at ") + at
        + (people.isEmpty() ? QString() : QStringLiteral(" with ") + people)
        + QStringLiteral(". Use person for each attendee, mail_search, memory_search and calendar_events: what it's "
                         "about, what we last discussed, open promises, and what I should prepare. Short.");
}

QList<MeetingNotice> meetingNotices(const QList<CalendarEvent> &events, const QDateTime &now, qint64 leadSeconds,
                                    const QSet<QString> &prepped,
                                    const std::function<QString(const QDateTime &)> &time)
{
    QList<MeetingNotice> notices;
    QSet<QString> taken = prepped;
    for (const CalendarEvent &event : events) {
        if (event.allDay || !event.start.isValid())
            continue;
        const qint64 untilStart = now.secsTo(event.start);
        if (untilStart > leadSeconds || untilStart <= -kMeetingStartedSeconds)
            continue;
        const QString key = meetingKey(event);
        if (taken.contains(key))
            continue;
        // A meeting: someone invited, a place or a link.
        if (event.attendees.isEmpty() && event.location.trimmed().isEmpty() && event.url.trimmed().isEmpty())
            continue;
        taken.insert(key);
        const QString people = peopleOf(event);
        const QString title = titleOf(event);
        const QString at = time ? time(event.start) : clockText(event.start);
        MeetingNotice notice;
        notice.key = key;
        notice.at = at;
        notice.title = QStringLiteral("\u201C") + title + QStringLiteral("\u201D at ") + at;
        notice.body = (people.isEmpty() ? QString() : QStringLiteral("With ") + people + QStringLiteral(". "))
            + QLatin1String(kBodyEnd);
        notice.request = meetingBriefText(event, at);
        notices << notice;
    }
    return notices;
}

} // namespace mivel
