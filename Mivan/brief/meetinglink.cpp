#include "brief/briefevent.h"

#include <QRegularExpression>
#include <QUrl>

#include <array>

// The meeting link is kept apart from the calendar reads so the fuzz target links it alone.

namespace mivel::brief {
namespace {

// The meeting services' domains; a host is theirs when it is one of these or ends in "." + one.
constexpr std::array<const char *, 7> kMeetingDomains = {
    "zoom.us", "zoom.com", "meet.google.com", "teams.microsoft.com", "teams.live.com", "webex.com", "facetime.apple.com",
};

} // namespace

bool isMeetingHost(const QString &host)
{
    const QString h = host.toLower();
    for (const char *domain : kMeetingDomains) {
        const QLatin1String d(domain);
        if (h == d || (h.endsWith(d) && h.size() > d.size() && h.at(h.size() - d.size() - 1) == QLatin1Char('.')))
            return true;
    }
    return false;
}

std::optional<QString> meetingLink(const CalendarEvent &event)
{
    QStringList parts;
    for (const QString &part : {event.url, event.location, event.notes})
        if (!part.isEmpty())
            parts << part;
    const QString text = parts.join(QLatin1Char(' '));
    static const QRegularExpression link(QStringLiteral("https://[^\\s<>\"]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(0);
        const QUrl url(found, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            continue;
        if (!url.userInfo().isEmpty())
            continue;
        if (isMeetingHost(url.host()))
            return found;
    }
    return std::nullopt;
}

} // namespace mivel::brief
