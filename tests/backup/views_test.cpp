// The backup views' models: the section's texts, the set-up sheet's password rules and roads,
// the password sheet saying a password that wasn't applied, and the restore window (a chosen
// file, a wrong password kept for correcting, the typed password gone after a title-bar close).

#include "app/settingsstore.h"
#include "backup/backuprun.h"
#include "backup/backupstore.h"
#include "backup/backupviews.h"
#include "backuptestutil.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Views : ::testing::Test {
    TempFolder dir;
    SettingsStore settings{dir.file("config"), QStringLiteral("views.domain")};
    std::unique_ptr<BackupStore> store;
    QStringList revealed;
    QString revealFailure; // what the file manager answers: empty, it showed the folder
    QString nextChoice;

    void SetUp() override
    {
        QDir().mkpath(dir.file("Mivan"));
        BackupStore::Services s;
        s.dataFolder = dir.file("Mivan");
        s.testRun = true;
        store = std::make_unique<BackupStore>(settings, s);
    }

    BackupDesktop desktop()
    {
        BackupDesktop d;
        d.chooseFolder = [this](const QString &) { return nextChoice; };
        d.chooseBackup = [this](const QString &) { return nextChoice; };
        d.reveal = [this](const QString &p, std::function<void(const QString &)> done) {
            revealed << p;
            done(revealFailure);
        };
        return d;
    }
};

} // namespace

TEST(BackupViewTexts, FolderNamesAndLastBackup)
{
    EXPECT_EQ(backupviews::folderDisplayName({}), QStringLiteral("—"));
    EXPECT_EQ(backupviews::folderDisplayName(QDir::homePath() + "/Backups/Mivel Backups"), "~/Backups/Mivel Backups");
    const QString user = qEnvironmentVariable("USER", QDir::home().dirName());
    EXPECT_EQ(backupviews::folderDisplayName("/media/" + user + "/USB DISK/Mivel Backups"), "USB DISK/Mivel Backups");
    EXPECT_EQ(backupviews::folderDisplayName("/srv/b"), "/srv/b");
    EXPECT_EQ(backupviews::startFolder("/a/b/Mivel Backups"), "/a/b");
    EXPECT_EQ(backupviews::lastBackupText({}, 0, QDateTime::currentDateTime()), "Not yet");
    QLocale::setDefault(QLocale::c());
    const QDateTime now(QDate(2026, 12, 18), QTime(14, 30));
    const QString today = backupviews::lastBackupText(QDateTime(QDate(2026, 12, 18), QTime(14, 2)), 1'200'000'000, now);
    EXPECT_TRUE(today.startsWith("Today 14:02")) << today.toStdString();
    EXPECT_TRUE(today.endsWith(" · 1.2 GB")) << today.toStdString();
    EXPECT_TRUE(backupviews::lastBackupText(QDateTime(QDate(2026, 12, 1), QTime(9, 0)), 0, now).endsWith(" · 0 bytes"));
    // Characters as the user sees them.
    EXPECT_EQ(backupviews::characters(QStringLiteral("e\u0301👍🏽ab")), 4);
}

TEST_F(Views, SetUpSheetPasswordRules)
{
    BackupSetUpSheet sheet(*store, desktop());
    EXPECT_TRUE(sheet.asksPassword());
    EXPECT_EQ(sheet.confirmText(), "Set Up");
    EXPECT_EQ(sheet.shownHint(), ""); // nothing typed: no hint, still disabled
    EXPECT_FALSE(sheet.canConfirm());
    sheet.setPassword("1234567");
    EXPECT_EQ(sheet.shownHint(), "At least 8 characters.");
    sheet.setPassword("12345678");
    EXPECT_EQ(sheet.shownHint(), "The two passwords don't match.");
    sheet.setAgain("12345678");
    EXPECT_EQ(sheet.shownHint(), "");
    EXPECT_FALSE(sheet.canConfirm()); // no folder yet
    nextChoice = dir.file("Backups");
    sheet.chooseFolder();
    EXPECT_TRUE(sheet.canConfirm());
    EXPECT_TRUE(sheet.folderText().endsWith("Backups/Mivel Backups"));
    // Seven emoji with skin tones are seven characters, not enough.
    sheet.setPassword(QString("👍🏽").repeated(7));
    sheet.setAgain(sheet.password());
    EXPECT_EQ(sheet.passwordHint(), "At least 8 characters.");
}

// Set Up pressed before everything is there says what's missing, in the sheet, and does nothing.
TEST_F(Views, SetUpSheetSaysWhatIsMissing)
{
    struct Case {
        const char *folder;
        const char *password;
        const char *again;
        const char *said;
    };
    const Case cases[] = {
        {"", "", "", "Choose a folder for the backups first."},
        {"", "long enough", "long enough", "Choose a folder for the backups first."},
        {"Backups", "", "", "Type a password of at least 8 characters, twice."},
        {"Backups", "short", "short", "At least 8 characters."},
        {"Backups", "long enough", "long enuogh", "The two passwords don't match."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.password + " / " + c.again);
        BackupSetUpSheet sheet(*store, desktop());
        if (*c.folder)
            sheet.pickFolder(dir.file(c.folder));
        sheet.setPassword(c.password);
        sheet.setAgain(c.again);
        QSignalSpy done(&sheet, &BackupSetUpSheet::done);
        await(sheet.confirmed());
        EXPECT_EQ(sheet.error(), c.said);
        EXPECT_EQ(done.count(), 0);
        EXPECT_FALSE(store->hasPassword());
        EXPECT_FALSE(QFileInfo::exists(dir.file("Backups")));
    }
}

// Back Up Now and Show in Files say in the tab what they did or why they couldn't.
TEST_F(Views, BackUpNowAndShowInFilesSayWhatHappened)
{
    BackupSection section(*store, desktop(), [] { return QDateTime(QDate(2026, 12, 18), QTime(12, 0)); });
    EXPECT_EQ(section.notice(), "");
    await(section.backedUp());
    EXPECT_EQ(section.notice(), "Choose a folder for the backups first.");
    section.showFolder();
    EXPECT_EQ(section.notice(), "Choose a folder for the backups first.");
    EXPECT_TRUE(revealed.isEmpty());

    // A folder without a password: the store's reason.
    QDir().mkpath(dir.file("dest/Mivel Backups"));
    store->setFolder(dir.file("dest/Mivel Backups"));
    await(section.backedUp());
    EXPECT_EQ(section.notice(), "The backup failed: " + BackupError::noKey().message());

    ASSERT_TRUE(store->saveKey(quickKey()));
    QSignalSpy changed(&section, &BackupSection::changed);
    await(section.backedUp());
    EXPECT_TRUE(section.notice().startsWith("Backed up: ")) << section.notice().toStdString();
    EXPECT_EQ(section.notice(), "Backed up: " + section.lastBackupText() + ".");
    EXPECT_GE(changed.count(), 2) << "\"Backing up…\", then the outcome";
    EXPECT_EQ(backuprun::list(dir.file("dest/Mivel Backups")).size(), 1);

    // The file manager shows the folder: nothing to say; it can't: its words.
    section.showFolder();
    EXPECT_EQ(revealed, QStringList{dir.file("dest/Mivel Backups")});
    EXPECT_EQ(section.notice(), "");
    revealFailure = "No file manager could show the folder.";
    section.showFolder();
    EXPECT_EQ(section.notice(), revealFailure);
    // A folder that went (a disk taken out) isn't handed to the file manager.
    QDir(dir.file("dest")).removeRecursively();
    section.showFolder();
    EXPECT_EQ(section.notice(), "The backup folder isn't there (" + dir.file("dest/Mivel Backups") + "). Is the disk connected?");
    EXPECT_EQ(revealed.size(), 2);
}

// Without a file manager on the bus the folder goes to xdg-open; when that fails too, the
// failure comes back to be shown.
TEST(BackupReveal, WithoutAFileManagerXdgOpenIsAskedAndItsFailureComesBack)
{
    TempFolder dir;
    QDir().mkpath(dir.file("Mivel Backups"));
    for (const int code : {0, 4}) {
        SCOPED_TRACE(code);
        FakePrograms programs;
        programs.add("xdg-open", QByteArray("printf '%s' \"$1\" > \"") + QFile::encodeName(dir.file("asked")) + "\"\nexit "
                                     + QByteArray::number(code) + "\n");
        QObject context;
        std::optional<QString> heard;
        backupviews::revealInFiles(dir.file("Mivel Backups"), &context, [&](const QString &failure) { heard = failure; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 30000));
        EXPECT_EQ(readFile(dir.file("asked")), QFile::encodeName(dir.file("Mivel Backups")));
        EXPECT_EQ(*heard, code == 0 ? QString() : "No file manager could show the folder. It is " + dir.file("Mivel Backups") + ".");
        QFile::remove(dir.file("asked"));
    }
}

TEST_F(Views, SetUpSheetFailureStaysThenSucceeds)
{
    writeFile(dir.file("a-file"), "x");
    BackupSetUpSheet sheet(*store, desktop());
    sheet.pickFolder(dir.file("a-file")); // a folder can't be made inside a file
    sheet.setPassword("long enough");
    sheet.setAgain("long enough");
    QSignalSpy done(&sheet, &BackupSetUpSheet::done);
    await(sheet.confirmed());
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(sheet.error().contains("couldn't be made"));
    EXPECT_EQ(sheet.password(), "long enough"); // kept for another try
    EXPECT_FALSE(store->hasPassword());
    sheet.pickFolder(dir.file("dest"));
    // The error stays in view through the next attempt.
    QStringList errorsWhileWorking;
    QObject::connect(&sheet, &BackupSetUpSheet::changed, &sheet, [&] {
        if (sheet.working())
            errorsWhileWorking << sheet.error();
    });
    await(sheet.confirmed());
    ASSERT_FALSE(errorsWhileWorking.isEmpty());
    EXPECT_TRUE(errorsWhileWorking.first().contains("couldn't be made"));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(store->isSetUp());
    EXPECT_EQ(backuprun::list(dir.file("dest/Mivel Backups")).size(), 1);
    // With a key, the sheet only moves the folder.
    BackupSetUpSheet move(*store, desktop());
    EXPECT_FALSE(move.asksPassword());
    EXPECT_EQ(move.confirmText(), "Use This Folder");
    move.pickFolder(dir.file("other/Mivel Backups"));
    EXPECT_TRUE(move.canConfirm());
    await(move.confirmed());
    EXPECT_EQ(store->folder(), dir.file("other/Mivel Backups"));
}

TEST_F(Views, PasswordSheetSaysWhenTheNewPasswordWasNotApplied)
{
    ASSERT_TRUE(store->saveKey(quickKey()));
    const BackupKey before = *store->key();
    BackupPasswordSheet sheet(*store);
    sheet.setPassword("new password");
    EXPECT_FALSE(sheet.canChange());
    sheet.setAgain("new password");
    EXPECT_TRUE(sheet.canChange());
    // The key file's place taken by a folder: the new key can't be written.
    QFile::remove(store->keyFile());
    QDir().mkpath(store->keyFile() + "/blocked");
    QSignalSpy done(&sheet, &BackupPasswordSheet::done);
    await(sheet.changed_());
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(sheet.error().startsWith("The new password couldn't be saved: "));
    EXPECT_EQ(store->key(), before);
    QDir(store->keyFile()).removeRecursively();
    await(sheet.changed_());
    EXPECT_EQ(done.count(), 1);
    EXPECT_NE(store->key(), before);
}

TEST_F(Views, SectionTextsFollowTheStore)
{
    BackupSection section(*store, desktop(), [] { return QDateTime(QDate(2026, 12, 18), QTime(12, 0)); });
    EXPECT_EQ(section.setUpText(), "Set Up Backups…");
    EXPECT_TRUE(section.introText().startsWith("Back up everything Mivel knows"));
    // It names what this build keeps, health and meals among them.
    EXPECT_TRUE(section.introText().contains(QStringLiteral("memory, health, meals, money, documents, chats and settings")))
        << qPrintable(section.introText());
    QSignalSpy changed(&section, &BackupSection::changed);
    ASSERT_TRUE(store->saveKey(quickKey()));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(section.setUpText(), "Choose a Folder…");
    EXPECT_TRUE(section.introText().startsWith("Your backup password is set."));
    EXPECT_EQ(section.lastBackupText(), "Not yet");
    EXPECT_EQ(section.keepText(), "Keep the last 7 backups");
    for (int i = 0; i < 40; ++i)
        section.stepKeep(1);
    EXPECT_EQ(store->keep(), 30);
    for (int i = 0; i < 40; ++i)
        section.stepKeep(-1);
    EXPECT_EQ(store->keep(), 3);
    store->setFolder(dir.file("x/Mivel Backups"));
    QDir().mkpath(dir.file("x/Mivel Backups"));
    section.showFolder();
    EXPECT_EQ(revealed, QStringList{dir.file("x/Mivel Backups")});
}

TEST_F(Views, RestoreWindowModel)
{
    QDir().mkpath(dir.file("dest"));
    writeFile(dir.file("source/a.txt"), "");
    QDir().mkpath(dir.file("source"));
    writeFile(dir.file("source/a.txt"), "a");
    const auto made = backuprun::make(dir.file("source"), dir.file("dest"), quickKey(), {},
                                      QDateTime::currentDateTime());
    ASSERT_TRUE(made);
    RestoreView view(*store, desktop());
    EXPECT_EQ(view.fileText(), "No backup chosen");
    EXPECT_FALSE(view.canRestore());
    nextChoice = dir.write("not-a-backup.mivelbackup", "hello");
    view.chooseFile();
    EXPECT_EQ(view.error(), "This isn't an Mivel backup.");
    EXPECT_EQ(view.fileText(), "No backup chosen");
    nextChoice = *made;
    view.chooseFile();
    EXPECT_EQ(view.error(), "");
    EXPECT_EQ(view.fileText(), QFileInfo(*made).fileName());
    EXPECT_TRUE(view.detailsText().startsWith("Made "));
    EXPECT_TRUE(view.detailsText().contains(" · "));
    EXPECT_FALSE(view.canRestore());
    view.setPassword(" ");
    EXPECT_TRUE(view.canRestore()); // one space is a password
    await(view.restored());
    EXPECT_EQ(view.error(), "That password doesn't open this backup.");
    EXPECT_EQ(view.password(), " ");
    EXPECT_FALSE(view.file().isEmpty());
    // A title-bar close keeps the file and drops the typed password.
    view.setPassword("correct horse");
    view.closedByTitleBar();
    EXPECT_EQ(view.password(), "");
    EXPECT_FALSE(view.file().isEmpty());
    view.setPassword("correct horse");
    await(view.restored());
    EXPECT_TRUE(view.isDone()) << view.error().toStdString();
    EXPECT_TRUE(view.doneText().startsWith("Restored 1 files from "));
    EXPECT_EQ(view.password(), "");
    EXPECT_TRUE(view.heldBackText().contains("asks for them again"));
    // Everything a backup holds comes back, and the phone is paired again.
    for (const char *part : {"memory", "health", "meals", "money", "documents", "chats", "settings", "pair your iPhone"})
        EXPECT_TRUE(view.introText().contains(QString::fromLatin1(part))) << part;
}
