// fuzz-sources: routines/routine.cpp app/jsoncodec.cpp app/wallclock.cpp app/desktopclock.cpp app/skeletondate.cpp app/clocktext.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=2048
//
// libFuzzer target for one automation trigger in its file form ({"daily": {...}}, {"wake": {}}),
// read from the routine files. A trigger that reads writes back to the same trigger; its text
// is never empty; a daily trigger fires within 15 days after now or never, at the hour and
// minute it names on the calendar's clock (or, in a daylight-saving gap, when the clocks change).
#include "routines/routine.h"

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto trigger = json::decode<Trigger>(bytes);
    if (!trigger)
        return 0;
    if (const auto written = json::encode(*trigger)) {
        const auto again = json::decode<Trigger>(*written);
        if (!again || !(*again == *trigger))
            std::abort();
    }

    static const QTimeZone rome("Europe/Rome");
    static const Calendar calendar{rome, QLocale(QLocale::German, QLocale::Germany)};
    // Two moments: an ordinary day and the night Rome's clocks go forward.
    static const QDateTime moments[] = {QDateTime::fromSecsSinceEpoch(1772700000, Qt::UTC),
                                        QDateTime::fromSecsSinceEpoch(1774742400, Qt::UTC)};
    for (const QDateTime &now : moments) {
        if (whenText(*trigger, now, calendar, QStringLiteral("/home/ada")).isEmpty())
            std::abort();
        const auto next = nextRun(*trigger, now, rome);
        if (!next)
            continue;
        if (!next->isValid() || *next <= now)
            std::abort();
        if (trigger->kind == Trigger::Kind::Daily) {
            if (*next > now.addDays(16))
                std::abort();
            const QTime shown = next->toTimeZone(rome).time();
            const bool asNamed = shown.hour() == trigger->hour && shown.minute() == trigger->minute;
            const bool atAChange = rome.offsetFromUtc(next->addSecs(-1)) != rome.offsetFromUtc(*next);
            if (!asNamed && !atAChange)
                std::abort();
        }
    }
    return 0;
}
