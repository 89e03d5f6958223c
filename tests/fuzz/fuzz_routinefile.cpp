// fuzz-sources: routines/routine.cpp app/jsoncodec.cpp app/wallclock.cpp app/desktopclock.cpp app/skeletondate.cpp app/clocktext.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=16384
//
// libFuzzer target for reading the automation files ("routines.json", "routine-runs.json"),
// which may come from a newer build, a restore or a damaged disk. A file that reads keeps every
// element: those it decodes and those it can't, and writing it back gives a file that reads the
// same again. Every routine read has a text, a symbol and a next run after now, if any.
#include "routines/routine.h"

#include <QJsonArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

template<class T>
static void roundTrip(const QByteArray &bytes)
{
    const auto list = json::decode<StoredList<T>>(bytes);
    if (!list)
        return;
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->isArray() || parsed->toArray().size() != list->entries.size() + list->unknown.size())
        std::abort(); // an element went missing
    const auto written = json::encode(*list);
    if (!written)
        return; // a value no JSON holds (a date out of range) is refused, never written
    const auto again = json::decode<StoredList<T>>(*written);
    if (!again || again->entries.size() != list->entries.size() || again->unknown != list->unknown)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    roundTrip<Routine>(bytes);
    roundTrip<RoutineRun>(bytes);

    static const Calendar calendar{QTimeZone("Europe/Rome"), QLocale(QLocale::English, QLocale::UnitedStates)};
    static const QDateTime now = QDateTime::fromSecsSinceEpoch(1772700000, Qt::UTC);
    if (const auto list = json::decode<StoredList<Routine>>(bytes)) {
        for (const Routine &routine : list->entries) {
            if (whenText(routine.trigger, now, calendar, QStringLiteral("/home/ada")).isEmpty()
                || triggerSymbol(routine.trigger.kind).isEmpty())
                std::abort();
            const auto next = nextRun(routine.trigger, now, calendar.zone);
            if (next && (!next->isValid() || *next <= now))
                std::abort();
        }
    }
    return 0;
}
