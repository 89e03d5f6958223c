// The General tab's rows: the login item (a desktop entry desktop-file-validate accepts), the
// instructions written as typed and only when typed, and clearing the chats into the Trash.
#include "agent/chat/savedchat.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "platform/fakeaccessibilitystatus.h"
#include "platform/fakeidletime.h"
#include "platform/trashdouble.h"
#include "settings/generalsettings.h"
#include "settings/loginitem.h"
#include "settings/savedchats.h"
#include "settings/updatessection.h"
#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {


} // namespace

TEST(LoginItem, TheAutostartEntryIsValidAndSwitchesBothWays)
{
    TempFolder folder;
    const QString program = folder.file("odd place/mivel \"x\" $HOME");
    LoginItem item(folder.file("autostart"), program);
    EXPECT_FALSE(item.enabled());
    ASSERT_TRUE(item.set(true));
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(item.path(), folder.file("autostart/mivel.desktop"));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {item.path()});
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
    QFile file(item.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("--background"));

    ASSERT_TRUE(item.set(false));
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(QFile::exists(item.path()));
    // Another hand's switch-off is honoured.
    folder.write("autostart/mivel.desktop", "[Desktop Entry]\nType=Application\nName=Mivel\nExec=mivel\nHidden=true\n");
    EXPECT_FALSE(item.enabled());
}

// A full disk fails the switch and leaves the entry that was there whole.
TEST(LoginItem, AnEntryTheDiskCantTakeIsReportedAndTheOldOneKept)
{
    TempFolder folder;
    LoginItem before(folder.file("autostart"), "/usr/bin/mivel");
    ASSERT_TRUE(before.set(true));
    QFile file(before.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    LoginItem moved(folder.file("autostart"), folder.file(QString(3000, QLatin1Char('m'))));
    {
        mivel::test::FileSizeLimit limit(1024);
        const auto set = moved.set(true);
        ASSERT_FALSE(set) << "an entry cut short was written";
        EXPECT_TRUE(set.error().startsWith("Couldn't save mivel.desktop: ")) << set.error().toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
}

TEST(LoginItem, SetOnceOnlyFromAnInstalledCopy)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    LoginItem item(folder.file("autostart"), "/usr/bin/mivel");
    LoginItem::configureOnce(settings, item, folder.file("build/Mivan/mivel"));
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(settings.boolValue(LoginItem::kConfiguredKey));

    LoginItem::configureOnce(settings, item, "/usr/bin/mivel");
    EXPECT_TRUE(item.enabled());
    EXPECT_TRUE(settings.boolValue(LoginItem::kConfiguredKey));
    // The user turned it off: later launches leave it off.
    ASSERT_TRUE(item.set(false));
    LoginItem::configureOnce(settings, item, "/usr/bin/mivel");
    EXPECT_FALSE(item.enabled());
}

TEST(GeneralSettings, InstructionsAreWrittenAsTypedAndOnlyWhenTyped)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    settings.setValue("customInstructions", "Answer briefly.");
    LoginItem item(folder.file("autostart"), "mivel");
    GeneralSettings general({.settings = &settings, .loginItem = &item});
    EXPECT_EQ(general.instructions(), "Answer briefly.");

    QSignalSpy written(&settings, &SettingsStore::changed);
    general.setInstructions("Answer briefly.");
    EXPECT_EQ(written.size(), 0) << "nothing edited";
    general.setInstructions("  Answer in English\n");
    EXPECT_EQ(settings.stringValue("customInstructions"), "  Answer in English\n") << "no trimming";
    general.setInstructions("");
    EXPECT_EQ(settings.object("customInstructions").value_or(QVariant()).toString(), "");
    EXPECT_EQ(written.size(), 2);

    // A change made elsewhere shows.
    settings.setValue("customInstructions", "From the facts tool");
    EXPECT_EQ(general.instructions(), "From the facts tool");

    general.setLoginEnabled(true);
    EXPECT_TRUE(general.loginEnabled());
    EXPECT_TRUE(item.enabled());
}

TEST(GeneralSettings, InstructionsLongerThanTheBoundAreNotKeptAndSayWhy)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    LoginItem item(folder.file("autostart"), "mivel");
    GeneralSettings general({.settings = &settings, .loginItem = &item});
    general.setInstructions("Answer briefly.");
    general.setInstructions(QString(10000, QLatin1Char('x')));
    EXPECT_EQ(settings.stringValue("customInstructions"), "Answer briefly.") << "the last kept text stays";
    EXPECT_TRUE(general.instructionsProblem().contains("10,000") || general.instructionsProblem().contains("10000"))
        << qPrintable(general.instructionsProblem());
    EXPECT_TRUE(general.instructionsProblem().contains("2,000") || general.instructionsProblem().contains("2000"));
    // At the bound it is kept, and the problem goes.
    general.setInstructions(QString(GeneralSettings::kLongestInstructions, QLatin1Char('y')));
    EXPECT_EQ(settings.stringValue("customInstructions").size(), GeneralSettings::kLongestInstructions);
    EXPECT_TRUE(general.instructionsProblem().isEmpty());
}

TEST(GeneralSettings, ClearingTheHistoryMovesEveryChatToTheTrashWithUndo)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    ChatArchive archive(folder.file("data"));
    ASSERT_TRUE(archive.save(savedChat("one")));
    ASSERT_TRUE(archive.save(savedChat("two")));
    TrashDouble trash(folder.file("trash"));
    UndoJournal journal(folder.file("undo.json"));
    GeneralSettings general(
        {.settings = &settings, .chats = &archive, .trash = &trash, .journal = &journal});
    EXPECT_EQ(general.chatCount(), 2);
    EXPECT_EQ(general.chatCountText(), "2 conversations");

    general.clearChatHistory();
    EXPECT_EQ(general.chatCount(), 0);
    EXPECT_EQ(general.chatCountText(), "0 conversations");
    EXPECT_TRUE(archive.loadAll().isEmpty());
    EXPECT_EQ(QDir(folder.file("trash")).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2)
        << "in the Trash, not gone";

    // Each chat's move is an entry of the journal, saved to its file, and undoing them brings
    // the chats back.
    const QList<UndoJournal::Entry> entries = UndoJournal(folder.file("undo.json")).entries();
    ASSERT_EQ(entries.size(), 2);
    QStringList titles;
    for (const UndoJournal::Entry &entry : entries) {
        titles << entry.title;
        EXPECT_FALSE(entry.undone);
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Deleted chat \u201cone\u201d", "Deleted chat \u201ctwo\u201d"}));
    Undoer undoer(journal, Undoer::Services{&trash});
    for (const UndoJournal::Entry &entry : entries) {
        const auto undone = await(undoer.undo(entry.id));
        ASSERT_TRUE(undone);
        EXPECT_TRUE(undone->problems.isEmpty());
    }
    EXPECT_EQ(archive.loadAll().size(), 2);
}

TEST(GeneralSettings, TheChatCountReadsAsWords)
{
    const struct {
        int chats;
        const char *text;
    } cases[] = {{0, "0 conversations"}, {1, "1 conversation"}, {2, "2 conversations"}, {11, "11 conversations"}};
    for (const auto &c : cases) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        ChatArchive archive(folder.file("data"));
        for (int i = 0; i < c.chats; ++i)
            ASSERT_TRUE(archive.save(savedChat(QString::number(i))));
        GeneralSettings::Services services;
        services.settings = &settings;
        services.chats = &archive;
        GeneralSettings general(services);
        EXPECT_EQ(general.chatCountText(), QLatin1String(c.text));
    }
}

TEST(GeneralSettings, PermissionsSayWhatTheyAreAndWhatTheButtonDoesOnThisDesktop)
{
    const struct {
        bool accessibilityOn;
        bool screenOn;
        bool canAskScreen;
        const char *accessibilityAction;
        const char *screenAction;
    } cases[] = {
        {false, true, false, "Turn On", ""},
        {true, true, false, "", ""},
        {false, false, false, "Turn On", ""}, // no way to ask: no button that does nothing
        {true, false, true, "", "Allow\u2026"},
    };
    for (const auto &c : cases) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        FakeAccessibilityStatus accessibility;
        accessibility.isEnabled = c.accessibilityOn;
        int screenAsks = 0;
        GeneralSettings::Services services;
        services.settings = &settings;
        services.accessibility = &accessibility;
        services.screenAllowed = [&] { return c.screenOn; };
        if (c.canAskScreen)
            services.requestScreen = [&] { ++screenAsks; };
        GeneralSettings general(services);
        const QVariantList rows = general.permissions();
        ASSERT_EQ(rows.size(), 2);
        const QVariantMap a11y = rows[0].toMap();
        const QVariantMap screen = rows[1].toMap();
        for (const QVariantMap &row : {a11y, screen}) {
            const QString all = row.value("title").toString() + row.value("detail").toString()
                                + row.value("note").toString();
            // Other systems' names for these don't describe anything here.
            for (const char *foreign : {"Screen Recording", "System Settings", "Privacy", "Mac"})
                EXPECT_FALSE(all.contains(QLatin1String(foreign))) << qPrintable(all);
            EXPECT_FALSE(row.value("note").toString().isEmpty()) << qPrintable(row.value("id").toString());
        }
        EXPECT_TRUE(a11y.value("title").toString().contains("AT-SPI"));
        EXPECT_EQ(a11y.value("granted").toBool(), c.accessibilityOn);
        EXPECT_EQ(a11y.value("action").toString(), QString::fromUtf8(c.accessibilityAction));
        EXPECT_EQ(screen.value("action").toString(), QString::fromUtf8(c.screenAction));
        // The note says what the button does, in the button's own word.
        if (!c.accessibilityOn) {
            EXPECT_TRUE(a11y.value("note").toString().contains("Turn On switches the desktop"));
        }
        if (c.screenOn) {
            EXPECT_TRUE(screen.value("note").toString().contains("X11"));
        }
        general.allow("accessibility");
        general.allow("screen");
        EXPECT_EQ(accessibility.requests, 1);
        EXPECT_EQ(screenAsks, c.canAskScreen ? 1 : 0);
    }
}

TEST(UpdatesSection, WithoutAFeedTheControlsSayThereIsNothingToCheck)
{
    TempFolder folder;
    SettingsStore settings(folder.file("config"), "test");
    UpdatesConfig config;
    config.downloadFolder = folder.file("downloads");
    Updates updates(config, settings, std::make_unique<FakeIdleTime>(), std::make_unique<AppImageInstaller>(QString()));
    updates.start();
    UpdatesSection section(updates);
    EXPECT_FALSE(section.running()) << "no switch, no Check Now, no \"Last checked\"";
    EXPECT_FALSE(section.automatic()) << "automatic updating isn't on where nothing is checked";
    EXPECT_TRUE(section.stoppedText().contains("no update feed")) << qPrintable(section.stoppedText());
    EXPECT_FALSE(section.stoppedText().contains("mivel.app"));
}

TEST(UpdatesSection, TheVersionShowsOnlyThePartsThisCopyWasMadeWith)
{
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        const char *shown;
    } cases[] = {
        {QStringLiteral("0.1.0"), std::nullopt, "0.1.0"},
        {QStringLiteral("0.1.0"), QStringLiteral(""), "0.1.0"},
        {QStringLiteral("1.4"), QStringLiteral("57"), "1.4 (build 57)"},
        {std::nullopt, QStringLiteral("57"), "Build 57"},
        {std::nullopt, std::nullopt, "Not known for this copy"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownVersion({c.version, c.build}), QLatin1String(c.shown));
}
