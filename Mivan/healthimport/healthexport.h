#pragma once

// The phone's health export: "export.xml" (Apple Health's "Export All Health Data"), or the
// "export.zip" holding it, read into the health store as daily values (source "Apple Health")
// and workouts.
//
// The XML is read as a stream (QXmlStreamReader: no tree, external entities never fetched,
// entity expansion capped); only small running totals per kind, day and source are kept, so
// memory stays flat whatever the file's size. A zip is read through libzip: export.xml is
// streamed from its entry and never unpacked, an entry whose name climbs out of the archive
// ("../", an absolute path) is never taken, and the archive's entry count, the entry's size and
// how far it expands past its compressed size are capped (a zip bomb stops the import). A
// folder is searched a few levels deep only, never "/" or the home folder itself.
//
// Per day: steps and sleep take the largest of the sources (the phone and the watch counting the
// same steps are not added up), the other kinds the mean of the sources; each source's day is a
// sum (steps, sleep), a mean (resting heart rate, HRV, blood oxygen) or its last value (weight,
// VO2 max). Distances convert from km, mi, m, yd and ft; a unit it doesn't know leaves the
// distance out. A second import of the same export adds nothing (values by kind, source and
// day, workouts by their start). Once saved, the days it brought in get their recovery and strain
// estimates, as the phone's batches do. Synchronous: run it off the main thread.

#include "healthstore/healthrecords.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <expected>
#include <optional>

namespace mivel::health {

class HealthStore;

// How far an import has read: the bytes of export.xml read so far and its size (0 while it
// isn't known). Written by the import's threads, read by anyone.
struct ExportProgress {
    std::atomic<qint64> read{0};
    std::atomic<qint64> total{0};
    // The share read, from 0 to 1; none while the size isn't known.
    [[nodiscard]] std::optional<double> share() const
    {
        const qint64 all = total.load();
        if (all <= 0)
            return std::nullopt;
        return std::clamp(double(read.load()) / double(all), 0.0, 1.0);
    }
};

// The caps on what an export may make the import read.
struct ExportLimits {
    qint64 mostXmlBytes = 16LL * 1024 * 1024 * 1024; // export.xml, unpacked
    qint64 ratioAfter = 16LL * 1024 * 1024;          // bytes unpacked before the ratio counts
    double mostRatio = 200;                           // unpacked bytes per compressed byte
    qint64 mostEntries = 200000;                      // entries of the archive
    int mostDepth = 4;                                // folder levels searched
    qint64 mostFolderEntries = 50000;                 // folder entries looked at
    int entityExpansion = 1024;                       // characters an entity may expand to
    qint64 partBytes = 64LL << 20;                    // export.xml read in parts from twice this
    ExportProgress *progress = nullptr;               // told what was read (none: nobody asks)
};

class AppleHealthImport
{
public:
    AppleHealthImport() = delete;

    struct Read {
        QList<DailyMetric> metrics;
        QList<Workout> workouts;
    };

    struct Result {
        qint64 days = 0;
        qint64 values = 0;
        QList<MetricKind> kinds; // no repeats, in declaration order
        qint64 workouts = 0;
        // The recovery and strain estimates added or replaced for those days, and, when they
        // couldn't be saved, the sentence that says why (the import itself is saved).
        qint64 estimates = 0;
        std::optional<QString> estimatesProblem;
        bool operator==(const Result &) const = default;
    };

    // The export.xml stream read: the values of records and workouts that start at or after
    // `since`, days in `zone`. The error says why it isn't an export.
    [[nodiscard]] static std::expected<Read, QString> readXml(QIODevice &device, const QDateTime &since,
                                                              const QTimeZone &zone, const ExportLimits &limits = ExportLimits(),
                                                              const std::atomic<bool> *stop = nullptr);
    // An export.xml file read as readXml; a large one in parts on a few threads side by side
    // (cut before a record of the first level, each part read as a document of its own), the
    // whole file on one when a part doesn't read.
    [[nodiscard]] static std::expected<Read, QString> readXmlFile(const QString &path, const QDateTime &since,
                                                                  const QTimeZone &zone,
                                                                  const ExportLimits &limits = ExportLimits(),
                                                                  const std::atomic<bool> *stop = nullptr);
    // The file at `path` (export.xml, export.zip or a folder holding one) read as readXml.
    [[nodiscard]] static std::expected<Read, QString> read(const QString &path, const QDateTime &since,
                                                           const QTimeZone &zone, const QString &home,
                                                           const ExportLimits &limits = ExportLimits(),
                                                           const std::atomic<bool> *stop = nullptr);
    // read, then the values and workouts merged into `store` in one change and one save, then the
    // recovery and strain estimates of the days they fall on (day::estimates::fill).
    [[nodiscard]] static std::expected<Result, QString> run(const QString &path, HealthStore &store,
                                                            const QDateTime &since, const QString &home,
                                                            const ExportLimits &limits = ExportLimits(),
                                                            const std::atomic<bool> *stop = nullptr);

    // "export.zip, its folder, or export.xml": why a path isn't read (the whole disk, the home
    // folder, a secret place), or none.
    [[nodiscard]] static std::optional<QString> refusal(const QString &path, const QString &home);

    // "yyyy-MM-dd HH:mm:ss ±hhmm" as seconds since 1970; none when it isn't one.
    [[nodiscard]] static std::optional<qint64> exportTime(QStringView text);
    // A HealthKit workout type as a sport: "HKWorkoutActivityTypeTraditionalStrengthTraining"
    // gives "Traditional strength training".
    [[nodiscard]] static QString sportName(QStringView activityType);
    // A distance in `unit` as metres; none for a unit it doesn't know.
    [[nodiscard]] static std::optional<double> metres(double value, QStringView unit);
};

} // namespace mivel::health
