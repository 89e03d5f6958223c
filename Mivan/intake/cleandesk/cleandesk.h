#pragma once

// The clean desk: finds clutter in Downloads and on the Desktop (old installers, copies of the
// same file, screenshots on the Desktop, downloads untouched for three months, the user's own
// apps not opened for three months) and clears the first three with one undo: installers and
// copies to the Trash, screenshots into Pictures/Screenshots/<year-month>. A scan only reads;
// the only thing the clean desk stores itself is the kept list ("cleanDesk.kept").

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace mivel {

class SettingsStore;
class Trash;
class UndoJournal;

struct CleanDesk {
    // One file a scan found; its identity is its path.
    struct Item {
        QString path;
        qint64 bytes = 0;   // the size the file system reports; 0 when it gives none
        QDateTime modified; // content modification; the scan's time when the system gives none
        bool operator==(const Item &) const = default;
    };

    // One of the user's own apps not opened for three months: its desktop entry.
    struct App {
        QString path; // the desktop file
        QString name; // its Name, else the file name without ".desktop"
        std::optional<QDateTime> lastUsed;
        bool operator==(const App &) const = default;
    };

    // The copy that stays for a duplicate, as the scan saw it, and the contents both had.
    struct Keeper {
        Item item;
        QString digest;
        bool operator==(const Keeper &) const = default;
    };

    struct Scan {
        QList<Item> installers;
        QList<Item> duplicates;
        QList<Item> screenshots;
        QList<Item> oldDownloads;
        QList<App> oldApps;
        QDateTime at;
        // By the path of each duplicate: the copy that stays. The clean-up trashes a copy only
        // while both are still as the scan saw them.
        QHash<QString, Keeper> keepers;
        bool operator==(const Scan &) const = default;

        // The space the clean-up moves to the Trash: installers and duplicates.
        [[nodiscard]] qint64 trashBytes() const;
        // Takes the file out of the installers, duplicates and screenshots.
        void drop(const QString &path);
    };

    struct Outcome {
        std::optional<QUuid> undo; // the one entry that puts the whole clean-up back
        qint64 trashedBytes = 0;
        int trashed = 0;
        int filed = 0;
        int failed = 0; // files that stayed where they were
        bool operator==(const Outcome &) const = default;
    };

    // Where the user's own apps are looked for, and where their last use is read.
    struct AppPlaces {
        QString folder;    // desktop files at its top level ($XDG_DATA_HOME/applications)
        QString usageFile; // GNOME Shell's "application_state" (last-seen per app)
        QString ownId = QStringLiteral("mivel"); // this app's own desktop-file id, never listed
    };

    // The folders a scan looks through and files into.
    struct Places {
        QString home;
        QString downloads;
        QString desktop;
        QString pictures; // screenshots are filed under its "Screenshots"
        AppPlaces apps;
        // The current user's: the XDG user folders (xdg-user-dirs), $XDG_DATA_HOME/applications
        // and GNOME Shell's usage file.
        [[nodiscard]] static Places user();
        // home/Downloads, home/Desktop, home/Pictures and home/.local/share.
        [[nodiscard]] static Places under(const QString &home);
    };

    static constexpr qint64 kInstallerAge = 259200;     // 3 days, in seconds
    static constexpr qint64 kSmallestCopy = 10000;      // bytes
    static constexpr qint64 kChunk = 1048576;           // bytes read at a time when hashing
    static constexpr qint64 kOldDownload = 7776000;     // 90 days, in seconds
    static constexpr qint64 kOldAppDays = 90;
    static constexpr qint64 kDay = 86400;
    static constexpr auto kKeptKey = "cleanDesk.kept";
    static constexpr auto kAskedKey = "cleanDesk.asked";

    // Looks through Downloads and the Desktop (top level only) and the apps. Blocking: run it
    // off the main thread. Never fails: what can't be read contributes nothing.
    [[nodiscard]] static Scan scan(const Places &places, const QDateTime &now, const SettingsStore &settings);
    // The same with the kept paths read already.
    [[nodiscard]] static Scan scan(const Places &places, const QDateTime &now, const QSet<QString> &kept);

    // Carries out a scan: installers and duplicates to the Trash, then the screenshots filed
    // under pictures/Screenshots, with one undo for it all. Before anything moves to the
    // Trash it is checked again: still a regular file of the size and date the scan saw, and
    // for a duplicate its keeper still there with the same contents; what changed stays and
    // counts as failed. A screenshot that went to the Trash as a copy is not filed. Blocking.
    [[nodiscard]] static Outcome clean(const Scan &scan, const QString &pictures, UndoJournal &journal, Trash &trash);

    // Keeps the file out of every later scan (its path with links resolved).
    static void keep(const QString &path, SettingsStore &settings);
    [[nodiscard]] static QSet<QString> keptPaths(const SettingsStore &settings);

    [[nodiscard]] static bool isInstaller(const QString &path);
    // By name (the screenshot prefixes of several languages), else by the picture's own
    // "Software" text naming a screenshot tool.
    [[nodiscard]] static bool isScreenshot(const QString &path);
    // pictures/Screenshots/<year-month of `modified`, UTC>/<file name>.
    [[nodiscard]] static QString filedPath(const Item &item, const QString &pictures);

    // One folder's regular files (no links, folders or hidden entries), with their last access.
    struct Listed {
        Item item;
        std::optional<QDateTime> accessed;
    };
    [[nodiscard]] static QList<Listed> listFiles(const QString &folder, const QDateTime &now);
    // SHA-256 of the contents as 64 lower-case hex digits, or a fresh UUID text for a file
    // that can't be read to its end (so it matches no other).
    [[nodiscard]] static QString contentKey(const QString &path);
    // Of a group of identical files, in listing order: the index of the copy that stays.
    [[nodiscard]] static qsizetype keeperIndex(const QList<Item> &group);
    [[nodiscard]] static bool hasCopyName(const QString &fileName);
    // The file as the file system reports it now (links not followed), when it is a regular file.
    [[nodiscard]] static std::optional<Item> stat(const QString &path, const QDateTime &now);
};

} // namespace mivel
