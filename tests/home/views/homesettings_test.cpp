// The Home settings tab's model over the real settings store: the switch the hub reads, the
// Wi-Fi name kept without spaces and tabs at its ends, the chosen shortcuts in the order they were
// switched on, the Matter code checked before the test runs, and the test and the scan with their
// states, over a test, a scan and a shortcut listing the test plays.
#include "home/views/homesettings.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"

#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Played {
    QStringList names{QStringLiteral("Porch lights"), QStringLiteral("Garden")};
    QList<std::optional<QString>> codes;
    std::optional<QString> report = QStringLiteral("/home/ada/Desktop/Mivel home test.txt");
    QList<QList<HomeScan::Found>> scans;
    QStringList revealed;

    HomeSettingsSection::Services services()
    {
        HomeSettingsSection::Services s;
        s.shortcutNames = [this]() -> QCoro::Task<QStringList> {
            const QStringList listed = names;
            co_return listed;
        };
        s.runTest = [this](std::optional<QString> code, std::function<void(const QString &)> progress)
            -> QCoro::Task<std::optional<QString>> {
            codes << code;
            progress(QStringLiteral("Looking for devices (about 8 seconds)…"));
            const std::optional<QString> file = report;
            co_return file;
        };
        s.scan = [this](double) -> QCoro::Task<QList<HomeScan::Found>> { 
            const QList<HomeScan::Found> found = scans.isEmpty() ? QList<HomeScan::Found>() : scans.takeFirst();
            co_return found;
        };
        s.reveal = [this](const QString &file) { revealed << file; };
        return s;
    }
};

} // namespace

TEST(HomeSettingsSection, TheSwitchAndTheWifiNameAreKeptAndReadBack)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    HomeStore store(std::nullopt);
    HomeHub hub(store, settings, {}, {folder.file(QStringLiteral("shortcuts"))});
    Played played;
    {
        HomeSettingsSection section(settings, played.services());
        EXPECT_FALSE(section.enabled());
        section.setEnabled(true);
        EXPECT_TRUE(hub.enabled()) << "the hub reads the same switch";
        for (const auto &[typed, kept] : {std::pair{" \tHome Net  ", "Home Net"}, {"Home\nNet ", "Home\nNet"}, {"", ""}}) {
            section.setWifi(QString::fromUtf8(typed));
            EXPECT_EQ(section.wifi(), QString::fromUtf8(typed)) << "the field keeps what was typed";
            EXPECT_EQ(settings.stringValue(QStringLiteral("home.wifi")), QString::fromUtf8(kept)) << typed;
        }
        section.setWifi(QStringLiteral(" Casa "));
    }
    SettingsStore again(folder.path(), QStringLiteral("home-test"));
    HomeSettingsSection reopened(again, played.services());
    EXPECT_TRUE(reopened.enabled());
    EXPECT_EQ(reopened.wifi(), QStringLiteral("Casa"));
    reopened.setEnabled(false);
    EXPECT_FALSE(again.boolValue(QStringLiteral("home.enabled")));
    EXPECT_TRUE(again.contains(QStringLiteral("home.enabled")));
}

// A network's name is at most 32 bytes of UTF-8: a longer one isn't kept (the name kept before
// stays) and the tab says so; the spaces and tabs at its ends don't count.
TEST(HomeSettingsSection, AWifiNameLongerThan32BytesIsNotKept)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    Played played;
    HomeSettingsSection section(settings, played.services());
    section.setWifi(QStringLiteral("Casa"));
    const QString problem = QStringLiteral("A Wi-Fi name is at most 32 bytes, so it wasn't kept.");
    const QString bytes32 = QString(32, u'a');
    // "é" is two bytes of UTF-8, "€" three: 16 and 11 characters are 32 and 33 bytes.
    const QString e16 = QString(16, QChar(0x00E9));
    const QString euro11 = QString(11, QChar(0x20AC));
    struct Case {
        QString typed;
        bool kept;
    };
    for (const Case &c : {Case{bytes32, true}, Case{bytes32 + u'a', false}, Case{QStringLiteral("  ") + bytes32 + u'\t', true},
                          Case{e16, true}, Case{e16 + u'a', false}, Case{euro11, false}, Case{euro11.chopped(1), true}}) {
        section.setWifi(QStringLiteral("Casa"));
        section.setWifi(c.typed);
        EXPECT_EQ(section.wifi(), c.typed) << "the field keeps what was typed";
        EXPECT_EQ(settings.stringValue(QStringLiteral("home.wifi")), c.kept ? c.typed.trimmed() : QStringLiteral("Casa"))
            << c.typed.toStdString();
        EXPECT_EQ(section.wifiProblem(), c.kept ? QString() : problem) << c.typed.toStdString();
    }
    // A name that fits again clears the problem.
    section.setWifi(bytes32 + u'b');
    EXPECT_EQ(section.wifiProblem(), problem);
    section.setWifi(QStringLiteral("Home Net"));
    EXPECT_TRUE(section.wifiProblem().isEmpty());
    EXPECT_EQ(settings.stringValue(QStringLiteral("home.wifi")), QStringLiteral("Home Net"));
}

TEST(HomeSettingsSection, ShortcutsAreChosenInOrderAndAStaleNameStaysStored)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    settings.setValue(QStringLiteral("home.shortcuts"), QStringList{QStringLiteral("Gone")});
    Played played;
    HomeSettingsSection section(settings, played.services());
    EXPECT_FALSE(section.listed());
    section.listShortcuts();
    ASSERT_TRUE(test::waitUntil([&] { return section.listed(); }));
    ASSERT_EQ(section.shortcutRows().size(), 2);
    section.setShortcut(QStringLiteral("Garden"), true);
    section.setShortcut(QStringLiteral("Porch lights"), true);
    section.setShortcut(QStringLiteral("Garden"), true);
    section.setShortcut(QStringLiteral("../../bin/sh"), true); // never a path out of the shortcuts folder
    EXPECT_EQ(settings.object(QStringLiteral("home.shortcuts"))->toStringList(),
              (QStringList{"Gone", "Garden", "Porch lights"}));
    section.setShortcut(QStringLiteral("Garden"), false);
    EXPECT_EQ(settings.object(QStringLiteral("home.shortcuts"))->toStringList(), (QStringList{"Gone", "Porch lights"}));
    EXPECT_TRUE(section.shortcutRows()[0].toMap().value("on").toBool());
    EXPECT_FALSE(section.shortcutRows()[1].toMap().value("on").toBool());
}

// Without a Matter controller no code is asked for, and a code left in the field is never
// handed to the test.
TEST(HomeSettingsSection, WithoutAMatterControllerNoCodeIsPassed)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    Played played;
    HomeSettingsSection section(settings, played.services());
    EXPECT_FALSE(section.matterPairing());
    section.setMatterCode(QStringLiteral("3497-011-2332"));
    section.runTest();
    ASSERT_TRUE(test::waitUntil([&] { return played.codes.size() == 1; }));
    EXPECT_EQ(played.codes[0], std::nullopt);
}

TEST(HomeSettingsSection, MatterCodesAreCheckedBeforeTheTestRuns)
{
    struct Case {
        const char *typed;
        bool runs;
        std::optional<QString> passed;
    } cases[] = {
        {"", true, std::nullopt},
        {"3497-011-2332", true, QStringLiteral("34970112332")},
        {" 34970112332 ", true, QStringLiteral("34970112332")},
        {"749701123365521327694", true, QStringLiteral("749701123365521327694")},
        {"MT:Y.K9042C00KA0648G00", true, QStringLiteral("MT:Y.K9042C00KA0648G00")},
        {"   ", false, std::nullopt},
        {"12345", false, std::nullopt},
        {"--help", false, std::nullopt},
        {"MT:", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        test::TempFolder folder;
        SettingsStore settings(folder.path(), QStringLiteral("home-test"));
        Played played;
        HomeSettingsSection::Services services = played.services();
        services.matterPairing = true; // a computer with a Matter controller
        HomeSettingsSection section(settings, services);
        section.setMatterCode(QString::fromUtf8(c.typed));
        section.runTest();
        if (!c.runs) {
            EXPECT_TRUE(played.codes.isEmpty());
            EXPECT_FALSE(section.testRunning());
            EXPECT_EQ(section.testProblem(),
                      QStringLiteral("That isn't a Matter pairing code: it has 11 or 21 digits, or starts with \"MT:\"."));
            EXPECT_EQ(section.matterCode(), QString::fromUtf8(c.typed)) << "the code stays to be mended";
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return !section.testRunning(); }));
        ASSERT_EQ(played.codes.size(), 1);
        EXPECT_EQ(played.codes[0], c.passed);
        EXPECT_TRUE(section.matterCode().isEmpty());
        EXPECT_EQ(section.report(), *played.report);
        section.showReport();
        EXPECT_EQ(played.revealed, QStringList{*played.report});
    }
}

TEST(HomeSettingsSection, ATestWithoutAReportAndScansThatKeepTheLastResult)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    Played played;
    played.report.reset();
    HomeSettingsSection section(settings, played.services());
    section.runTest();
    ASSERT_TRUE(test::waitUntil([&] { return !section.testRunning(); }));
    EXPECT_TRUE(section.report().isEmpty());
    EXPECT_FALSE(section.testProblem().isEmpty());
    section.showReport();
    EXPECT_TRUE(played.revealed.isEmpty());

    HomeScan::Found hue;
    hue.what = HomeScan::What::hue;
    hue.name = QStringLiteral("Hue Bridge");
    played.scans = {{hue}, {}};
    EXPECT_FALSE(section.scanned());
    section.findDevices();
    ASSERT_TRUE(test::waitUntil([&] { return section.scanned() && !section.scanning(); }));
    ASSERT_EQ(section.foundRows().size(), 1);
    EXPECT_EQ(section.foundRows()[0].toMap().value("label").toString(), QStringLiteral("Philips Hue bridge"));
    section.findDevices();
    ASSERT_TRUE(test::waitUntil([&] { return !section.scanning(); }));
    EXPECT_TRUE(section.scanned());
    EXPECT_TRUE(section.foundRows().isEmpty());
}
