#pragma once

// The Memory tab: the recording switches, how long memories are kept and the apps never
// recorded (all of them the memory's own settings object, which the recorder reads too), what
// the memory holds, forgetting the last hour, today or everything, and the remembered facts.
// The figures and the facts are read when the page is built and again after this tab's own
// actions.

#include "app/undojournal.h"
#include "memory/memorytypes.h"
#include "platform/desktopentries.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <array>
#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class Facts;
class MemorySettings;

class MemoryTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)
    Q_PROPERTY(QString remembered READ remembered NOTIFY statsChanged)
    Q_PROPERTY(QString sizeOnDisk READ sizeOnDisk NOTIFY statsChanged)
    Q_PROPERTY(QString since READ since NOTIFY statsChanged)
    Q_PROPERTY(QVariantList excludedApps READ excludedApps NOTIFY excludedChanged)
    Q_PROPERTY(QVariantList facts READ facts NOTIFY factsChanged)
    Q_PROPERTY(int retentionIndex READ retentionIndex NOTIFY retentionChanged)
    Q_PROPERTY(QStringList retentionChoices READ retentionChoices CONSTANT)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString message READ message NOTIFY workingChanged)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY workingChanged)
    // "Add App…" is offered: the installed applications can be listed.
    Q_PROPERTY(bool canAddApps READ canAddApps CONSTANT)
    // What else holds the memory (backups, the folder kept from before a restore), for the
    // delete dialog; empty when nothing does.
    Q_PROPERTY(QString copiesText READ copiesText NOTIFY copiesChanged)

public:
    // Copies of the memory kept apart from the live database, as files and folders.
    struct MemoryCopies {
        QStringList backups;       // backup files
        QString backupFolder;      // where they are
        QStringList beforeRestore; // folders a restore set aside
        // The backup folder can't be reached (a disk not connected): its backups can't be told.
        bool backupFolderAway = false;
        [[nodiscard]] bool isEmpty() const { return backups.isEmpty() && beforeRestore.isEmpty() && !backupFolderAway; }
    };

    struct Services {
        MemorySettings *settings = nullptr;
        Facts *facts = nullptr;
        // Forgets everything recorded from the moment on (rows, and the files kept beside them).
        std::function<QCoro::Task<std::expected<QString, QString>>(QDateTime moment)> forgetSince;
        // The memory's figures; none while the memory isn't open.
        std::function<QCoro::Task<std::optional<MemoryStats>>()> stats;
        // Deletes every row of the memory and compacts it; an error while it isn't open.
        std::function<QCoro::Task<std::expected<void, QString>>()> deleteAll;
        // The copies that still hold the memory; none: no copies are known.
        std::function<MemoryCopies()> copies;
        // Deletes the given copies.
        std::function<std::expected<void, QString>(const MemoryCopies &)> deleteCopies;
        // The clock ("now"); the system's when none.
        std::function<QDateTime()> now;
        // An app's shown name by desktop id; none: the table of password managers, else the id.
        std::function<QString(const QString &desktopId)> appName;
        // The installed applications (the app's one desktop-file reader); none: no "Add App…".
        std::function<QList<DesktopEntry>()> installedApps;
    };

    explicit MemoryTab(Services services, QObject *parent = nullptr);

    [[nodiscard]] QObject *settingsObject() const;
    [[nodiscard]] QString remembered() const;
    [[nodiscard]] QString sizeOnDisk() const;
    [[nodiscard]] QString since() const;
    // The apps never recorded, one row per app ({"desktopId", "name"}).
    [[nodiscard]] QVariantList excludedApps() const;
    [[nodiscard]] QVariantList facts() const;
    [[nodiscard]] int retentionIndex() const;
    [[nodiscard]] static QStringList retentionChoices();
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] MemoryStats stats() const { return m_stats; }

    Q_INVOKABLE void setRetentionIndex(int index);
    Q_INVOKABLE void removeExcludedApp(const QString &desktopId);
    [[nodiscard]] bool canAddApps() const { return bool(m_services.installedApps); }
    // The "Add App…" picker's rows ({"desktopId", "name"}), by name: the installed applications
    // shown in menus and not already excluded.
    Q_INVOKABLE QVariantList appChoices() const;
    // Adds the chosen apps' ids to the apps never recorded, skipping ids already there and ids
    // of no installed application.
    Q_INVOKABLE void addExcludedApps(const QStringList &desktopIds);
    Q_INVOKABLE void forgetLastHour();
    Q_INVOKABLE void forgetToday();
    [[nodiscard]] QString copiesText() const;
    // Looks again for the copies (the delete dialog opens).
    Q_INVOKABLE void lookForCopies();
    // Only after the user confirmed; `withCopies`: the copies copiesText named go too.
    Q_INVOKABLE void deleteAllMemory(bool withCopies = false);
    [[nodiscard]] QCoro::Task<void> deletedAll(bool withCopies);
    Q_INVOKABLE void forgetFact(const QString &id);

    [[nodiscard]] QCoro::Task<void> reloadStats();
    // The shown name of an excluded app without an installed desktop entry.
    [[nodiscard]] static QString passwordManagerName(const QString &desktopId);
    static constexpr std::array kRetentionDays{7, 30, 90, 365, 0};

Q_SIGNALS:
    void statsChanged();
    void excludedChanged();
    void factsChanged();
    void retentionChanged();
    void workingChanged();
    void copiesChanged();

private:
    // The name an excluded id is shown by: the installed app's, else a known password manager's, else the id.
    [[nodiscard]] QString excludedName(const QString &desktopId) const;
    static QCoro::Task<void> forget(QPointer<MemoryTab> self, QDateTime moment);
    static QCoro::Task<void> deleteEverything(QPointer<MemoryTab> self, bool withCopies);
    // "3 backups in ~/Backups", "the folder kept from before a restore", joined.
    [[nodiscard]] static QString copiesPhrase(const MemoryCopies &copies);
    void readFacts();
    void setWorking(bool working, const QString &message, bool failed = false);
    [[nodiscard]] QDateTime now() const;

    Services m_services;
    MemoryStats m_stats;
    QList<Fact> m_facts;
    bool m_working = false;
    QString m_message;
    bool m_failed = false;
    MemoryCopies m_copies;
};

} // namespace mivel
