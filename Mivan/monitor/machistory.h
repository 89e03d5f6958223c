#pragma once

// The hourly history of the computer: one record per clock hour the app ran (mean CPU, highest
// memory share, GPU, battery, and the 20 apps with the most CPU time plus one "Other" row),
// stored as one JSON array per local day, "vitals/<yyyy-MM-dd>.json" in the data folder (0600).
// Day files older than 400 days are deleted. Without a folder (a test run) nothing touches the
// disk. Main thread.
//
// A day file that can't be read or decoded is moved aside ("<day>.locked-…" or
// "<day>.unreadable-…") and logged before anything is written over it, so a damaged day is never
// replaced by a file holding only the new hour.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace mivel {

struct MacHour {
    struct App {
        QString id;
        QString name;
        double cpu = 0; // CPU-seconds
        std::uint64_t memory = 0;
        double energy = 0;
        double netBytes = 0;
        double diskBytes = 0;
        bool operator==(const App &) const = default;
    };
    QDateTime start;
    double cpu = 0;
    double memory = 0;
    std::optional<double> gpu;
    std::optional<int> battery;
    int samples = 0;
    QList<App> apps;
    bool operator==(const MacHour &) const = default;

    // Two records of one clock hour as one (this one first).
    [[nodiscard]] MacHour merged(const MacHour &other) const;
};

// The 20 busiest rows and one "other" row summing the rest (earlier "other" rows included).
[[nodiscard]] QList<MacHour::App> foldHourApps(const QList<MacHour::App> &apps);

[[nodiscard]] QByteArray encodeHours(const QList<MacHour> &hours);
// None when the text isn't an array of hours with every required key.
[[nodiscard]] std::optional<QList<MacHour>> decodeHours(const QByteArray &data);

class MacHistory
{
public:
    // `folder`: the "vitals" folder; none keeps everything in memory.
    explicit MacHistory(std::optional<QString> folder);

    // "yyyy-MM-dd" of a moment in local time.
    [[nodiscard]] static QString dayKey(const QDateTime &moment);

    // The hours of `days` calendar days ending with the day of `now`, oldest day first.
    [[nodiscard]] QList<MacHour> recent(int days, const QDateTime &now);
    // Stores an hour under its day, merged with a stored record of the same start; the record as stored.
    MacHour add(const MacHour &hour, const QString &dayKey);
    [[nodiscard]] QList<MacHour> day(const QString &dayKey);
    // Deletes day files older than 400 days before `now`.
    void prune(const QDateTime &now);

private:
    std::optional<QString> m_folder;
    QHash<QString, QList<MacHour>> m_memory;
};

} // namespace mivel
