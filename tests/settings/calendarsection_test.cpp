// The General tab's calendars: the two answers written only when the user changes them, the
// folders listed with what they hold, added and removed, and a change made elsewhere shown.
// The folders are the ones khal and todoman keep (checked against khal when it is installed).
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "settings/calendarsection.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

TEST(CalendarSection, TheSwitchesWriteTheAnswerTheCalendarToolsRead)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    CalendarSection section(settings);
    EXPECT_FALSE(section.calendarsAllowed());
    EXPECT_EQ(section.calendarsNote(), "Mivel asks the first time it needs them.");
    QSignalSpy written(&settings, &SettingsStore::changed);

    section.setCalendarsAllowed(true);
    EXPECT_EQ(calendarfolders::access(settings, false), calendarfolders::Access::Granted);
    EXPECT_EQ(calendarfolders::access(settings, true), calendarfolders::Access::NotAsked) << "reminders apart";
    EXPECT_TRUE(section.calendarsNote().isEmpty());
    section.setCalendarsAllowed(true);
    EXPECT_EQ(written.size(), 1) << "the same answer writes nothing";

    section.setRemindersAllowed(false);
    EXPECT_EQ(calendarfolders::access(settings, true), calendarfolders::Access::Denied) << "a lasting no";
    EXPECT_TRUE(section.remindersNote().contains("doesn\u2019t ask"));

    // A yes given to a calendar tool shows while the window is open.
    QSignalSpy changed(&section, &CalendarSection::changed);
    settings.setValue("apps.remindersAccess", true);
    EXPECT_GE(changed.size(), 1);
    EXPECT_TRUE(section.remindersAllowed());
}

TEST(CalendarSection, FoldersAreListedWithWhatTheyHoldAddedAndRemoved)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    // Two calendars in one vdirsyncer folder; one more folder that is itself a calendar.
    folder.write("sync/work/displayname", "Work");
    folder.write("sync/home/a.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    folder.write("single/b.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    QDir().mkpath(folder.file("empty/sub"));
    CalendarSection section(settings);

    auto rows = [&] { return section.folders(); };
    ASSERT_EQ(rows().size(), 1);
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/calendars";
    EXPECT_EQ(rows()[0].toMap().value("path").toString(), fallback);
    EXPECT_FALSE(rows()[0].toMap().value("removable").toBool()) << "the default can't be taken away";
    EXPECT_TRUE(rows()[0].toMap().value("detail").toString().startsWith("This folder doesn\u2019t exist"));

    section.addFolder(folder.file("sync"));
    section.addFolder(folder.file("single"));
    section.addFolder(folder.file("sync")); // once
    EXPECT_EQ(calendarfolders::configured(settings), (QStringList{folder.file("sync"), folder.file("single")}))
        << "an empty default folder isn't kept beside the chosen ones";
    EXPECT_EQ(rows()[0].toMap().value("detail").toString(), "2 calendars");
    EXPECT_EQ(rows()[1].toMap().value("detail").toString(), "1 calendar");
    EXPECT_TRUE(rows()[0].toMap().value("removable").toBool());
    EXPECT_EQ(CalendarSection::folderDetail(folder.file("empty")), "1 calendar") << "each sub-folder is one";

    // Not a folder: refused in words, the list as it was.
    const QString file = folder.write("notes.txt", "x");
    for (const QString &bad : {file, folder.file("missing"), QString()}) {
        section.addFolder(bad);
        EXPECT_FALSE(section.problem().isEmpty()) << qPrintable(bad);
        EXPECT_FALSE(section.problem().contains("apps.")) << "no key names";
        EXPECT_EQ(rows().size(), 2);
    }

    section.removeFolder(folder.file("sync"));
    EXPECT_TRUE(section.problem().isEmpty());
    EXPECT_EQ(calendarfolders::configured(settings), QStringList{folder.file("single")});
    section.removeFolder(folder.file("single"));
    EXPECT_FALSE(settings.contains("apps.calendarFolders")) << "the last one gone: the default again";
    EXPECT_EQ(rows().size(), 1);
}

TEST(CalendarSection, AddFolderGoesThroughTheChooser)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    QDir().mkpath(folder.file("cal"));
    int asked = 0;
    QString answer;
    CalendarSection section(settings, nullptr, [&](std::function<void(const QString &)> chosen) {
        ++asked;
        chosen(answer);
    });
    section.chooseFolder(); // cancelled: nothing
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(settings.contains("apps.calendarFolders"));
    EXPECT_TRUE(section.problem().isEmpty());
    answer = folder.file("cal");
    section.chooseFolder();
    EXPECT_EQ(calendarfolders::configured(settings), QStringList{folder.file("cal")});
}

// The desktop's own folder dialog (Qt's, offscreen): a folder's path typed into its field and one
// Choose add the folder. A list of completions popped up over the dialog would take that first
// click only to close itself.
TEST(CalendarSection, OneChooseInTheFolderDialogAddsTheTypedFolder)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    QDir().mkpath(folder.file("sync/work"));
    QDir().mkpath(folder.file("sync/home"));
    CalendarSection section(settings);
    section.chooseFolder();
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<QFileDialog *>(window); shown && shown->isVisible())
                dialog = shown;
        return dialog != nullptr;
    }));
    QPointer<QFileDialog> open(dialog);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // The folder it opens on is listed first (a name found there while typing is selected).
    QTest::qWait(300);
    field->setFocus();
    QTest::keyClicks(field, folder.file("sync/work"));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup over the dialog takes the first click";
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QAbstractButton *choose = nullptr;
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            choose = button;
    ASSERT_NE(choose, nullptr);
    const QString typed = field->text();
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }));
    EXPECT_TRUE(calendarfolders::configured(settings).contains(folder.file("sync/work")))
        << calendarfolders::configured(settings).join(u' ').toStdString() << " after typing " << typed.toStdString();
    if (open)
        open->close();
}

TEST(CalendarSection, KhalFindsTheCalendarsOfTheFoldersListed)
{
    const QString khal = QStandardPaths::findExecutable("khal");
    if (khal.isEmpty())
        GTEST_FAIL() << "khal is not installed";
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    QDir().mkpath(folder.file("sync/work"));
    QDir().mkpath(folder.file("sync/home"));
    CalendarSection section(settings);
    section.addFolder(folder.file("sync"));
    ASSERT_EQ(section.folders().value(0).toMap().value("detail").toString(), "2 calendars");
    // khal's own discovery of the same folder: "path = …/sync/*" with "type = discover".
    const QString config = folder.write("khal.conf", QStringLiteral("[calendars]\n[[all]]\npath = %1/*\ntype = discover\n"
                                                                    "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                                                                    "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                                                                    "longdatetimeformat = %Y-%m-%d %H:%M\n"
                                                                    "local_timezone = UTC\ndefault_timezone = UTC\n")
                                                         .arg(folder.file("sync"))
                                                         .toUtf8());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    run.setProcessEnvironment(env);
    run.start(khal, {"-c", config, "printcalendars"});
    ASSERT_TRUE(run.waitForFinished(60000));
    QStringList theirs = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    theirs.sort();
    EXPECT_EQ(theirs, (QStringList{"home", "work"})) << qPrintable(QString::fromUtf8(run.readAllStandardError()));
}
