#include "app/clocktext.h"

#include "app/skeletondate.h"

namespace mivel {

UserClock UserClock::desktop()
{
    UserClock clock;
    clock.hours = desktopHourCycle();
    return clock;
}

const char *clockSkeleton(const QLocale &locale, HourCycle hours)
{
    switch (hours) {
    case HourCycle::TwentyFour:
        return "HHmm";
    case HourCycle::Twelve:
        return "hmm";
    case HourCycle::Locale:
        break;
    }
    // ICU would read the C locale (no language set up, LANG=C.UTF-8) as American English's 12.
    return locale.language() == QLocale::C ? "HHmm" : "jjmm";
}

QString clockText(QTime time, const QLocale &locale, HourCycle hours)
{
    if (!time.isValid())
        return {};
    const QTime minute(time.hour(), time.minute());
    const char *skeleton = clockSkeleton(locale, hours);
    // Any day serves: only the time is written.
    if (const std::optional<QString> text = skeletonText(QDate(2001, 1, 1), minute, skeleton, locale))
        return *text;
    return minute.toString(skeleton[0] == 'h' ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
}

QString clockText(const QDateTime &moment, const UserClock &clock)
{
    if (!moment.isValid())
        return {};
    return clockText(moment.toTimeZone(clock.userZone()).time(), clock.locale, clock.hours);
}

} // namespace mivel
