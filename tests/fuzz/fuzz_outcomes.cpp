// fuzz-sources: proactive/outcomes.cpp app/privatestore.cpp app/jsoncodec.cpp app/log.cpp platform/trash.cpp app/environment.cpp
// fuzz-moc: proactive/outcomes.h
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target for "outcomes.json", which may come from a newer build, a restore or a damaged
// disk. Reading must never crash; a file that reads keeps every entry and muted kind, choices it
// doesn't know included, and written back reads the same. The record opened on it answers every
// question and fills effects without crashing, and never holds more than 2000 entries after an
// answer.
#include "proactive/outcomes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto saved = json::decode<Outcomes::Saved>(bytes);
    if (saved) {
        const auto written = json::encode(*saved);
        if (written) {
            const auto again = json::decode<Outcomes::Saved>(*written);
            if (!again || again->entries != saved->entries || again->muted != saved->muted)
                std::abort();
        }
    }

    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outcomes.json"));
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(bytes);
    }
    Outcomes outcomes(file);
    const QList<Outcomes::Entry> entries = outcomes.entries();
    if (saved && entries != saved->entries)
        std::abort(); // a readable file lost something
    const QTimeZone rome("Europe/Rome");
    QList<LifeDay> days;
    for (const Outcomes::Entry &e : entries) {
        (void)outcomes.latest(e.key);
        (void)outcomes.skipStreak(e.kind);
        if (e.date.isValid())
            days.append(LifeDay{e.date.addDays(1), {{DayFeature::Sleep, double(days.size())}}});
    }
    (void)outcomes.fillEffects(days, rome);
    outcomes.record(QStringLiteral("fuzz"), QStringLiteral("bedtime"), Outcomes::Choice::NotForMe,
                    QDateTime::fromSecsSinceEpoch(1772700000, Qt::UTC));
    if (outcomes.entries().size() > Outcomes::kMaxEntries || !outcomes.muted().contains(QStringLiteral("bedtime")))
        std::abort();
    return 0;
}
