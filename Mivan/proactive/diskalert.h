#pragma once

// The low-disk warning. Looked at on the hour and at half past (the scheduler calls
// checkDiskSpace every minute), while "pro.diskAlert" is on: when the home folder's file system
// has less free space than "pro.diskAlertGB" gigabytes (of 1,000,000,000 bytes) it posts
// "Only 13 GB free" with "Click to see what you can safely remove.", whose click asks the
// assistant to find what can go; at most once per 86400 seconds ("pro.lastDiskAlert", a date in
// the settings, written before the notice goes). The free space is read off the main thread,
// one read at a time, so a hung file system never holds the UI. Main thread only.
//
//   DiskAlert disk(settings, store, notifier);
//   disk.checkDiskSpace(QDateTime::currentDateTime());   // from the minute's check

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {

class Notifier;
class ProactiveSettings;
class SettingsStore;

class DiskAlert : public QObject
{
    Q_OBJECT
public:
    // The bytes an ordinary user may still write on the disk looked at; none when they can't
    // be read. Runs on a worker thread.
    using FreeSpace = std::function<std::optional<qint64>()>;
    // Whether another routine of the app warns of low disk space itself (then this one stays
    // silent); none: no other routine does.
    using OtherWarning = std::function<bool()>;

    // `freeSpace` is for tests; by default the home folder's file system is read.
    DiskAlert(ProactiveSettings &settings, SettingsStore &store, Notifier &notifier, FreeSpace freeSpace = {},
              OtherWarning otherWarning = {}, QObject *parent = nullptr);

    // One minute's look at `now` (local time decides the half hours). A warning it decides on
    // is posted once the free space has been read; `looked` is emitted after every read.
    void checkDiskSpace(const QDateTime &now);

    // A read is under way.
    [[nodiscard]] bool reading() const { return m_reading; }

    // statvfs of `path`: the blocks available to unprivileged users times the fragment size;
    // none when it fails.
    [[nodiscard]] static std::optional<qint64> freeBytes(const QString &path);

    // "Only %.0f GB free" of `gigabytes` (12.6 gives "Only 13 GB free").
    [[nodiscard]] static QString title(double gigabytes);

    static constexpr auto kLastAlertKey = "pro.lastDiskAlert";
    static constexpr qint64 kQuietSeconds = 86400;

Q_SIGNALS:
    // A read of the free space ended (whatever it found) and its warning, if due, was posted.
    void looked();

private:
    [[nodiscard]] bool quiet(const QDateTime &now) const;
    void decide(const QDateTime &now, std::optional<qint64> bytes);

    ProactiveSettings &m_settings;
    SettingsStore &m_store;
    Notifier &m_notifier;
    FreeSpace m_freeSpace;
    OtherWarning m_otherWarning;
    bool m_reading = false;
};

} // namespace mivel
