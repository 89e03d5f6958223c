// fuzz-sources: proactive/distractions.cpp proactive/planclashes.cpp app/wallclock.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target: the page addresses the screen memory recorded and the notes of calendar
// events, as the focus nudge and the plan-clash check read them. Nothing may crash; a host named
// as the address writes it is, lower-cased and without "www.", a distraction entry that matches
// the same address; every clash names a planned block's id.
#include "proactive/distractions.h"
#include "proactive/planclashes.h"

#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> host = mivel::writtenHost(text);
    if (host) {
        if (host->isEmpty())
            std::abort();
        QString entry = host->toLower();
        if (entry.startsWith(QLatin1String("www.")))
            entry = entry.mid(4);
        if (!entry.isEmpty() && !mivel::isDistraction(QString(), text, {entry}))
            std::abort();
    } else if (mivel::isDistraction(QStringLiteral("app"), text, {QStringLiteral("com")})) {
        // No host: only the app id may count.
        std::abort();
    }

    // The text as the notes of a block and the title of the event beside it.
    const QTimeZone zone("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 29), QTime(12, 0), zone);
    mivel::CalendarEvent block;
    block.title = text.left(40);
    block.notes = text;
    block.uid = QStringLiteral("b");
    block.start = now.addSecs(-1800);
    block.end = now.addSecs(1800);
    mivel::CalendarEvent other = block;
    other.notes.clear();
    other.uid = text.right(20);
    const QString id = mivel::plannedItemId(text);
    for (const mivel::PlanClash &clash : mivel::planClashes({block, other}, now, zone)) {
        if (id.isEmpty() || !clash.id.startsWith(id + QLatin1Char('|')) || clash.otherTitle.isEmpty())
            std::abort();
    }
    return 0;
}
