// The Backup tab as drawn: its daily switch, when off, reads as off in light and dark; the set-up
// sheet's confirm button waits for a folder and acceptable passwords; Return in the two sheets
// and the restore window, Escape there, and its cut file name's tooltip.

#include "support/switchpixels.h"
#include "ui/fakeappearancesettings.h"
#include "ui/themecolours.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;

TEST(BackupPageQml, TheDailySwitchOffStandsOutInLightAndDark)
{
    for (const bool dark : {false, true}) {
        FakeAppearanceSettings appearance;
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                       : AppearanceSettings::ColorScheme::PreferLight);
        appearance.setReduceMotion(true);
        UiServices::instance().setAppearance(&appearance);
        QQmlEngine engine;
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Backup/BackupPage.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        const QVariantMap store{{"isSetUp", true}, {"automatic", false}, {"keep", 7}, {"running", false},
                                {"problem", QString()}};
        const QVariantMap backup{{"store", store},       {"folderText", "~/Backups"}, {"keepText", "Keep 7 backups"},
                                 {"hasLast", false},     {"introText", QString()},    {"lastBackupText", QString()},
                                 {"notice", QString()},  {"setUpText", QString()}};
        QQuickWindow window;
        window.resize(640, 520);
        window.setColor(ThemeColours::windowFill(dark ? Appearance::Dark : Appearance::Light));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{"backup", backup}}));
        auto *page = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(page) << component.errorString().toStdString();
        page->setParentItem(window.contentItem());
        page->setWidth(640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *daily = page->findChild<QQuickItem *>("dailySwitch");
        ASSERT_TRUE(daily);
        ASSERT_TRUE(QTest::qWaitFor([&] { return daily->isVisible() && daily->width() > 0; }));
        EXPECT_FALSE(daily->property("checked").toBool());
        const test::SwitchContrast c = test::offSwitchContrast(window, *daily);
        EXPECT_GE(c.trackOnGround, 3.0) << (dark ? "dark" : "light");
        EXPECT_GE(c.knobOnTrack, 3.0) << (dark ? "dark" : "light");
        made.reset();
        UiServices::instance().setAppearance(nullptr);
    }
}

namespace {

// A sheet of the backup page opened over a window, its model holding `values`.
struct OpenSheet {
    OpenSheet(const char *file, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/") + QLatin1String(file)));
        window.resize(640, 520);
        for (const auto &[key, value] : values)
            model.insert(QLatin1String(key), value);
        if (component.isReady())
            sheet.reset(component.createWithInitialProperties(
                {{"model", QVariant::fromValue<QObject *>(&model)}, {"parent", QVariant::fromValue<QObject *>(window.contentItem())}}));
        error = component.errorString();
        if (!sheet)
            return;
        window.show();
        QMetaObject::invokeMethod(sheet.get(), "open");
    }

    QQmlEngine engine;
    QQuickWindow window;
    QQmlPropertyMap model;
    std::unique_ptr<QObject> sheet;
    QString error;
};

} // namespace

// "Set Up" (or "Use This Folder") can't be pressed while no folder is picked, while the passwords
// aren't acceptable (the hint says why) or while it works; the hint shows beside it.
TEST(BackupPageQml, TheSetUpSheetsConfirmWaitsForWhatItNeeds)
{
    OpenSheet open("BackupSetUpSheet.qml", {
             {"folderText", "No folder chosen"}, {"folderPicked", false}, {"asksPassword", true}, {"password", ""},
             {"again", ""}, {"error", ""}, {"hint", ""}, {"working", false}, {"confirmText", "Set Up"},
             {"canConfirm", false}});
    ASSERT_TRUE(open.sheet) << open.error.toStdString();
    QQmlPropertyMap &model = open.model;
    QObject *sheet = open.sheet.get();
    QObject *confirm = sheet->findChild<QObject *>("confirm");
    QObject *hint = sheet->findChild<QObject *>("hint");
    ASSERT_TRUE(confirm && hint);
    const struct {
        bool picked;
        const char *hint;
        bool working;
        bool canConfirm; // as the sheet's model says
    } cases[] = {
        {false, "", false, false},
        {true, "At least 8 characters.", false, false},
        {true, "The two passwords don't match.", false, false},
        {true, "", true, false},
        {true, "", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.hint) + (c.picked ? " picked" : " no folder") + (c.working ? " working" : ""));
        model.insert("folderPicked", c.picked);
        model.insert("hint", QString::fromUtf8(c.hint));
        model.insert("working", c.working);
        model.insert("canConfirm", c.canConfirm);
        QCoreApplication::processEvents();
        EXPECT_EQ(confirm->property("enabled").toBool(), c.canConfirm);
        EXPECT_EQ(hint->property("visible").toBool(), *c.hint != 0);
    }
}

// "Change" in the password sheet can't be pressed until the model says the new password will do
// (8 characters, typed twice alike, not already working), and then it can.
TEST(BackupPageQml, ThePasswordSheetsChangeWaitsForAnAcceptablePassword)
{
    OpenSheet open("BackupPasswordSheet.qml", {
             {"password", ""}, {"again", ""}, {"error", ""}, {"working", false}, {"canChange", false}});
    ASSERT_TRUE(open.sheet) << open.error.toStdString();
    QQmlPropertyMap &model = open.model;
    QObject *sheet = open.sheet.get();
    QObject *change = sheet->findChild<QObject *>("change");
    ASSERT_NE(change, nullptr);
    for (const bool can : {false, true, false}) {
        model.insert("canChange", can);
        QCoreApplication::processEvents();
        EXPECT_EQ(change->property("enabled").toBool(), can);
        // Its label reads as one that can't be pressed until then.
        auto *label = qvariant_cast<QQuickItem *>(change->property("contentItem"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->opacity() < 0.75, !can) << label->opacity();
    }
}

namespace {

// What the restore window draws and the presses it hands on, counted.
class ScriptedRestore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fileText MEMBER fileText NOTIFY changed)
    Q_PROPERTY(QString detailsText MEMBER detailsText NOTIFY changed)
    Q_PROPERTY(QString password MEMBER password NOTIFY changed)
    Q_PROPERTY(QString error MEMBER error NOTIFY changed)
    Q_PROPERTY(bool canRestore MEMBER canRestore NOTIFY changed)
    Q_PROPERTY(bool restoring MEMBER restoring NOTIFY changed)
    Q_PROPERTY(double progress MEMBER progress NOTIFY changed)
    Q_PROPERTY(bool done MEMBER done NOTIFY changed)
    Q_PROPERTY(QString doneText MEMBER doneText NOTIFY changed)
    Q_PROPERTY(QString heldBackText MEMBER heldBackText CONSTANT)
    Q_PROPERTY(QString introText MEMBER introText CONSTANT)

public:
    Q_INVOKABLE void chooseFile() {}
    Q_INVOKABLE void startRestore() { ++started; }
    Q_INVOKABLE void restart() { ++restarted; }
    Q_INVOKABLE void closedByTitleBar() {}
    Q_INVOKABLE void cancel() { ++cancelled; }

    QString fileText = QStringLiteral("2027-01-02.mivelbackup");
    QString detailsText;
    QString password;
    QString error;
    bool canRestore = false;
    bool restoring = false;
    double progress = 0;
    bool done = false;
    QString doneText;
    QString heldBackText;
    QString introText;
    int started = 0;
    int restarted = 0;
    int cancelled = 0;

Q_SIGNALS:
    void changed();
};

} // namespace

// Return presses the restore window's default button wherever the focus is, once: "Restore" only
// while it can be pressed, "Restart Mivel" once the restore is done; Escape is "Cancel", which
// can't be pressed while a restore runs.
TEST(BackupPageQml, TheRestoreWindowsKeysPressItsDefaultAndCancelButtons)
{
    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    const struct {
        const char *name;
        bool canRestore, restoring, done, inPasswordField;
        Qt::Key key;
        int started, restarted, cancelled;
    } cases[] = {
        {"nothing to restore yet", false, false, false, true, Qt::Key_Return, 0, 0, 0},
        {"ready, typing the password", true, false, false, true, Qt::Key_Return, 1, 0, 0},
        {"ready, focus elsewhere", true, false, false, false, Qt::Key_Return, 1, 0, 0},
        {"ready, keypad Enter", true, false, false, false, Qt::Key_Enter, 1, 0, 0},
        {"restoring", false, true, false, false, Qt::Key_Return, 0, 0, 0},
        {"done", false, false, true, false, Qt::Key_Return, 0, 1, 0},
        {"Escape before a restore", false, false, false, true, Qt::Key_Escape, 0, 0, 1},
        {"Escape while restoring", false, true, false, false, Qt::Key_Escape, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRestore view;
        view.canRestore = c.canRestore;
        view.restoring = c.restoring;
        view.done = c.done;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/RestoreWindow.qml")));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto *field = qobject_cast<QQuickItem *>(window->findChild<QObject *>("password"));
        ASSERT_NE(field, nullptr);
        if (c.inPasswordField)
            field->forceActiveFocus();
        else
            window->contentItem()->forceActiveFocus();
        QTest::keyClick(window, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.started, c.started);
        EXPECT_EQ(view.restarted, c.restarted);
        EXPECT_EQ(view.cancelled, c.cancelled);
    }
}

// A backup file's name too long for the window's line is cut in the middle and shows whole in
// a tooltip while the pointer rests on it.
TEST(BackupPageQml, ALongBackupFileNameShowsWholeInItsTooltip)
{
    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    ScriptedRestore view;
    view.fileText = QStringLiteral("Mivel backup from the old desktop in the spare room, before the move ") +
                    QStringLiteral("to the new flat, 2027-01-02 at 23.59.mivelbackup");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/RestoreWindow.qml")));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *line = qobject_cast<QQuickItem *>(window->findChild<QObject *>("fileText"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->property("truncated").toBool()) << "the name is cut";
    QTest::mouseMove(window, line->mapToScene(QPointF(line->width() / 2, line->height() / 2)).toPoint());
    QObject *tip = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        tip = window->findChild<QObject *>("cutTextTip");
        return tip && tip->property("visible").toBool();
    }, 3000));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("text").toString(), view.fileText);
}

namespace {

// What the two backup sheets draw and the presses they hand on, counted.
class ScriptedSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folderText MEMBER folderText NOTIFY changed)
    Q_PROPERTY(bool folderPicked MEMBER folderPicked NOTIFY changed)
    Q_PROPERTY(bool asksPassword MEMBER asksPassword NOTIFY changed)
    Q_PROPERTY(QString password MEMBER password NOTIFY changed)
    Q_PROPERTY(QString again MEMBER again NOTIFY changed)
    Q_PROPERTY(QString hint MEMBER hint NOTIFY changed)
    Q_PROPERTY(bool working MEMBER working NOTIFY changed)
    Q_PROPERTY(QString error MEMBER error NOTIFY changed)
    Q_PROPERTY(bool canConfirm MEMBER can NOTIFY changed)
    Q_PROPERTY(bool canChange MEMBER can NOTIFY changed)
    Q_PROPERTY(QString confirmText MEMBER confirmText CONSTANT)

public:
    Q_INVOKABLE void chooseFolder() {}
    Q_INVOKABLE void confirm() { ++pressed; }
    Q_INVOKABLE void change() { ++pressed; }
    Q_INVOKABLE void forget() {}

    QString folderText = QStringLiteral("~/Backups/Mivel Backups");
    bool folderPicked = true;
    bool asksPassword = false;
    QString password;
    QString again;
    QString hint;
    bool working = false;
    QString error;
    bool can = false;
    QString confirmText = QStringLiteral("Use This Folder");
    int pressed = 0;

Q_SIGNALS:
    void changed();
    void done();
};

} // namespace

// Return presses a backup sheet's default button ("Set Up" / "Use This Folder", "Change") once,
// wherever the focus is, and only while it can be pressed: also the set-up sheet that moves the
// backups, which has no field to press Return in.
TEST(BackupPageQml, ReturnPressesASheetsDefaultButtonWhileItCanBePressed)
{
    const struct {
        const char *file;
        bool asksPassword, can, inField;
        int pressed;
    } cases[] = {
        {"BackupSetUpSheet.qml", false, true, false, 1},
        {"BackupSetUpSheet.qml", false, false, false, 0},
        {"BackupSetUpSheet.qml", true, true, true, 1},
        {"BackupPasswordSheet.qml", false, true, false, 1},
        {"BackupPasswordSheet.qml", false, true, true, 1},
        {"BackupPasswordSheet.qml", false, false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.can ? " can" : " can't") + (c.inField ? " in the field" : ""));
        QQmlEngine engine;
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQuickWindow window;
        window.resize(640, 520);
        ScriptedSheet model;
        model.asksPassword = c.asksPassword;
        model.can = c.can;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/") + QLatin1String(c.file)));
        std::unique_ptr<QObject> sheet(component.createWithInitialProperties(
            {{"model", QVariant::fromValue<QObject *>(&model)}, {"parent", QVariant::fromValue<QObject *>(window.contentItem())}}));
        ASSERT_NE(sheet, nullptr) << component.errorString().toStdString();
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QMetaObject::invokeMethod(sheet.get(), "open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 3000));
        if (c.inField) {
            auto *field = qobject_cast<QQuickItem *>(sheet->findChild<QObject *>("again"));
            ASSERT_NE(field, nullptr);
            field->forceActiveFocus();
        }
        QTest::keyClick(&window, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.pressed, c.pressed);
    }
}

#include "backuppage_test.moc"
