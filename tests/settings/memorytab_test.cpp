// The Memory tab over the memory's settings, a stand-in memory and the real facts file.
#include "app/settingsstore.h"
#include "mcp/facts.h"
#include "memory/memorysettings.h"
#include "settings/memorytab.h"
#include "settings/settingswindow.h"
#include "support/finditem.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Memory {
    MemoryStats stats{3, 40, 5, 0, 2'500'000, QDateTime::fromSecsSinceEpoch(1'700'000'000)};
    QList<QDateTime> forgotten;
    int deletes = 0;
    bool open = true;
};

QCoro::Task<std::optional<MemoryStats>> statsOf(Memory *m)
{
    if (!m->open)
        co_return std::nullopt;
    const MemoryStats stats = m->stats; // (a local: g++ 12 moves from what co_return names)
    co_return stats;
}

QCoro::Task<std::expected<QString, QString>> forgetIn(Memory *m, QDateTime moment)
{
    m->forgotten << moment;
    m->stats.clips = 0;
    co_return QStringLiteral("Removed.");
}

QCoro::Task<std::expected<void, QString>> deleteIn(Memory *m)
{
    ++m->deletes;
    m->stats = MemoryStats{};
    co_return std::expected<void, QString>{};
}

struct Tab {
    TempFolder folder;
    SettingsStore store{folder.path(), "test"};
    MemorySettings settings{store};
    Facts facts{folder.file("facts.json")};
    Memory memory;
    const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    std::unique_ptr<MemoryTab> tab;

    Tab()
    {
        facts.locked([](Facts::Held &held) {
            (void)held.save({Fact{QUuid::createUuid(), "likes tea", QDateTime::currentDateTimeUtc()},
                             Fact{QUuid::createUuid(), "works at Vemo", QDateTime::currentDateTimeUtc()}});
        });
    }
    MemoryTab &make()
    {
        MemoryTab::Services s;
        s.settings = &settings;
        s.facts = &facts;
        Memory *m = &memory;
        s.stats = [m] { return statsOf(m); };
        s.forgetSince = [m](QDateTime moment) { return forgetIn(m, moment); };
        s.deleteAll = [m] { return deleteIn(m); };
        s.now = [this] { return now; };
        tab = std::make_unique<MemoryTab>(s);
        await(tab->reloadStats());
        return *tab;
    }
    void settle()
    {
        QSignalSpy done(tab.get(), &MemoryTab::workingChanged);
        while (tab->working())
            done.wait(2000);
    }
};

} // namespace

TEST(MemoryTab, FiguresAndFactsShowWhatTheMemoryHolds)
{
    Tab t;
    MemoryTab &tab = t.make();
    EXPECT_EQ(tab.remembered(), QString::fromUtf8("3 sessions \u00B7 40 screens \u00B7 5 clips"));
    EXPECT_FALSE(tab.since().isEmpty());
    ASSERT_EQ(tab.facts().size(), 2);

    t.memory.open = false;
    await(tab.reloadStats());
    EXPECT_EQ(tab.remembered(), QString::fromUtf8("0 sessions \u00B7 0 screens \u00B7 0 clips"));
    EXPECT_TRUE(tab.since().isEmpty()) << "no memory: no Since row";
}

TEST(MemoryTab, ForgettingCutsAtTheRightMomentAndReloads)
{
    Tab t;
    MemoryTab &tab = t.make();
    tab.forgetLastHour();
    t.settle();
    tab.forgetToday();
    t.settle();
    ASSERT_EQ(t.memory.forgotten.size(), 2);
    EXPECT_EQ(t.memory.forgotten[0], t.now.addSecs(-3600));
    EXPECT_EQ(t.memory.forgotten[1], QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_TRUE(tab.remembered().endsWith(" 0 clips")) << "figures read again";
}

TEST(MemoryTab, DeletingEverythingKeepsTheFactsAndTheSettings)
{
    Tab t;
    t.settings.exclude("org.keepassxc.KeePassXC.desktop");
    MemoryTab &tab = t.make();
    tab.deleteAllMemory();
    t.settle();
    EXPECT_EQ(t.memory.deletes, 1);
    ASSERT_EQ(t.memory.forgotten.size(), 1) << "the files beside the rows too";
    EXPECT_EQ(tab.remembered(), QString::fromUtf8("0 sessions \u00B7 0 screens \u00B7 0 clips"));
    EXPECT_EQ(tab.facts().size(), 2);
    EXPECT_TRUE(t.settings.excluded().contains("org.keepassxc.KeePassXC.desktop"));
}

// Backups and the folder a restore set aside hold the memory too: the dialog names them, they
// go only when the user says so, and the message after it says what is still held, and where.
TEST(MemoryTab, DeletingEverythingSaysWhatElseHoldsTheMemory)
{
    struct Case {
        const char *name;
        bool copiesThere;
        bool withCopies;
        bool deleteFails;
        const char *message; // %1: the backup folder, %2: the set-aside folder
        bool diskAway = false; // the backup folder's disk isn't connected
        bool failed = false;   // the message says something failed (drawn as an error)
    };
    const Case cases[] = {
        {"no copies", false, false, false, "Everything Mivel remembered is deleted."},
        {"no copies, deleting them too", false, true, false, "Everything Mivel remembered is deleted."},
        {"copies kept", true, false, false,
         "Mivel's memory on this computer is deleted, but 2 backups in %1 and the folder kept from before a "
         "restore (%2) still hold it."},
        {"copies deleted too", true, true, false, "Everything Mivel remembered is deleted."},
        {"copies that can't be deleted", true, true, true,
         "Mivel's memory on this computer is deleted, but 2 backups in %1 and the folder kept from before a "
         "restore (%2) still hold it. Mivel couldn't delete them.", false, true},
        {"the backups' disk not connected", false, true, false,
         "Mivel's memory on this computer is deleted, but any backups in %1 (its disk isn't connected) still hold it.",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tab t;
        const QString backups = t.folder.file("Mivel Backups");
        const QString setAside = t.folder.file("Mivan-before-restore-2026-03-01-101500");
        QStringList files;
        if (c.copiesThere) {
            files << t.folder.write("Mivel Backups/Mivel Backup 2026-03-01 101500.mivelbackup", "sealed")
                  << t.folder.write("Mivel Backups/Mivel Backup 2026-03-02 101500.mivelbackup", "sealed");
            t.folder.write("Mivan-before-restore-2026-03-01-101500/memory.sqlite", "rows");
        }
        MemoryTab::Services s;
        s.settings = &t.settings;
        s.facts = &t.facts;
        Memory *m = &t.memory;
        s.stats = [m] { return statsOf(m); };
        s.forgetSince = [m](QDateTime moment) { return forgetIn(m, moment); };
        s.deleteAll = [m] { return deleteIn(m); };
        s.copies = [&] {
            MemoryTab::MemoryCopies found;
            found.backupFolder = backups;
            for (const QString &file : files) {
                if (QFile::exists(file))
                    found.backups << file;
            }
            if (QFileInfo(setAside).isDir())
                found.beforeRestore << setAside;
            found.backupFolderAway = c.diskAway;
            return found;
        };
        s.deleteCopies = [&](const MemoryTab::MemoryCopies &copies) -> std::expected<void, QString> {
            if (c.deleteFails)
                return std::unexpected(QStringLiteral("Mivel couldn't delete them."));
            for (const QString &file : copies.backups)
                QFile::remove(file);
            for (const QString &folder : copies.beforeRestore)
                QDir(folder).removeRecursively();
            return {};
        };
        MemoryTab tab(s);
        tab.lookForCopies();
        if (c.diskAway) {
            EXPECT_TRUE(tab.copiesText().startsWith("Also holding it: any backups in " + backups)) << tab.copiesText().toStdString();
        } else if (c.copiesThere) {
            EXPECT_TRUE(tab.copiesText().startsWith("Also holding it: 2 backups in " + backups
                                                    + " and the folder kept from before a restore (" + setAside + ")"))
                << tab.copiesText().toStdString();
        } else {
            EXPECT_EQ(tab.copiesText(), "");
        }
        await(tab.deletedAll(c.withCopies));
        EXPECT_EQ(t.memory.deletes, 1);
        EXPECT_EQ(tab.message(), QString::fromUtf8(c.message).arg(backups, setAside));
        EXPECT_EQ(tab.failed(), c.failed);
        const bool gone = !c.copiesThere || (c.withCopies && !c.deleteFails);
        EXPECT_EQ(QFileInfo(setAside).isDir(), !gone);
        for (const QString &file : files)
            EXPECT_EQ(QFile::exists(file), !gone) << file.toStdString();
        EXPECT_EQ(tab.copiesText().isEmpty(), gone && !c.diskAway);
    }
}

TEST(MemoryTab, SettingsAreWrittenAsEdited)
{
    Tab t;
    MemoryTab &tab = t.make();
    tab.setRetentionIndex(0);
    EXPECT_EQ(t.store.object("memory.retentionDays").value_or(QVariant()).toInt(), 7);
    tab.setRetentionIndex(4);
    EXPECT_EQ(t.settings.retentionDays(), 0);
    EXPECT_EQ(tab.retentionIndex(), 4);

    // Removing every excluded app stores the empty list, which stays empty.
    for (const QString &id : t.settings.excluded())
        tab.removeExcludedApp(id);
    EXPECT_TRUE(tab.excludedApps().isEmpty());
    EXPECT_EQ(t.store.object("memory.excluded").value_or(QVariant(QStringList{"x"})).toStringList(), QStringList{});
    MemorySettings again(t.store);
    EXPECT_TRUE(again.excluded().isEmpty());

    // Forgetting one fact keeps the others in their order.
    const QString first = tab.facts().value(0).toMap().value("id").toString();
    tab.forgetFact(first);
    ASSERT_EQ(tab.facts().size(), 1);
    EXPECT_EQ(tab.facts().value(0).toMap().value("text"), "works at Vemo");
    EXPECT_EQ(t.facts.all().size(), 1);
}

// An app known by several ids (a distribution's, a Flatpak's, an older window class) is one row,
// and removing that row records the app again under every one of its ids.
TEST(MemoryTab, AnAppKnownBySeveralIdsIsOneRow)
{
    Tab t;
    for (const QString &id : t.settings.excluded())
        t.settings.include(id);
    for (const char *id : {"org.keepassxc.KeePassXC", "keepassxc", "bitwarden", "com.bitwarden.desktop", "1password"})
        t.settings.exclude(QString::fromLatin1(id));
    MemoryTab &tab = t.make();
    QStringList names;
    for (const QVariant &row : tab.excludedApps())
        names << row.toMap().value("name").toString();
    EXPECT_EQ(names, (QStringList{"KeePassXC", "Bitwarden", "1Password"}));

    tab.removeExcludedApp("org.keepassxc.KeePassXC");
    EXPECT_EQ(t.settings.excluded(), (QStringList{"bitwarden", "com.bitwarden.desktop", "1password"}));
}

TEST(MemoryTab, AddAppOffersTheInstalledAppsAndAddsTheChosenIds)
{
    Tab t;
    TempFolder data;
    auto desktopFile = [&](const QString &id, const QString &name, bool hidden) {
        data.write("applications/" + id + ".desktop",
                   ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" +
                    (hidden ? "NoDisplay=true\n" : ""))
                       .toUtf8());
    };
    desktopFile("org.gnome.Calculator", "Calculator", false);
    desktopFile("firefox-esr", "Firefox ESR", false);
    desktopFile("mimeinfo-helper", "Helper", true);
    desktopFile("org.keepassxc.KeePassXC", "KeePassXC", false);
    DesktopEntries entries({data.path()});
    MemoryTab::Services s;
    s.settings = &t.settings;
    s.facts = &t.facts;
    s.installedApps = [&entries] { return entries.all(); };
    MemoryTab tab(s);
    ASSERT_TRUE(tab.canAddApps());
    t.settings.exclude("org.keepassxc.KeePassXC");

    // By name, without helpers kept out of menus or apps already never recorded.
    QStringList shown;
    for (const QVariant &row : tab.appChoices())
        shown << row.toMap().value("desktopId").toString();
    EXPECT_EQ(shown, (QStringList{"org.gnome.Calculator", "firefox-esr"}));

    const QStringList before = t.settings.excluded();
    tab.addExcludedApps({"firefox-esr", "org.keepassxc.KeePassXC", "../../etc/passwd", "firefox-esr"});
    EXPECT_EQ(t.settings.excluded(), before + QStringList{"firefox-esr"})
        << "each installed app once; ids of nothing installed are not added";

    // Without the installed apps there is no button and nothing to add.
    MemoryTab::Services bare;
    bare.settings = &t.settings;
    bare.facts = &t.facts;
    MemoryTab none(bare);
    EXPECT_FALSE(none.canAddApps());
    EXPECT_TRUE(none.appChoices().isEmpty());
}

// Each app that is never recorded shows with its icon beside its name, as the app list shows it.
TEST(MemoryTab, NeverRecordRowsShowTheAppsIcon)
{
    Tab t;
    MemoryTab &tab = t.make();
    ASSERT_FALSE(tab.excludedApps().isEmpty());
    SettingsWindow window{[&tab](QObject *) { return QVariantMap{{"memory", QVariant::fromValue<QObject *>(&tab)}}; },
                          {}};
    window.showSettingsWindow(SettingsTab::Memory);
    ASSERT_NE(window.window(), nullptr) << window.problem().toStdString();
    for (const QVariant &app : tab.excludedApps()) {
        const QString id = app.toMap().value("desktopId").toString();
        QObject *row = mivel::test::find(window.window(), "neverRecord_" + id);
        ASSERT_NE(row, nullptr) << qPrintable(id);
        QObject *icon = mivel::test::findIn(row, "appIcon");
        ASSERT_NE(icon, nullptr) << qPrintable(id);
        EXPECT_EQ(icon->property("desktopId").toString(), id);
        EXPECT_EQ(icon->property("size").toReal(), 18);
    }
}
