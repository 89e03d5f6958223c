// The first-run window's ways out (what finishing, skipping and closing store) and the window
// itself, driven through its objects offscreen: each page comes up, the primary button walks
// the steps, and the cloud's clock stops while the window is hidden.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "onboarding/onboardingwindow.h"
#include "onboarding/particlerenderer.h"
#include "support/testenv.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QQmlListReference>
#include <QMap>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <ctime>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Fixture {
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    int panelShown = 0;
    int restoresShown = 0;
    QStringList settingsOpened;
    QString accountName = "Robin";
    std::unique_ptr<OnboardingWindow> flow;

    explicit Fixture(bool canRestore = true)
    {
        OnboardingWindow::Services services{settings, {}, {}, {}, {}, {}, {}, {}};
        if (canRestore)
            services.showRestore = [this] { ++restoresShown; };
        services.showPanel = [this] { ++panelShown; };
        services.openSettings = [this](const QString &tab) { settingsOpened << tab; };
        services.dataFolder = folder.path();
        services.accountFirstName = [this] { return accountName; };
        flow = std::make_unique<OnboardingWindow>(services);
    }

    QObject *find(const char *name) const
    {
        return flow->window() ? flow->window()->findChild<QObject *>(QLatin1String(name)) : nullptr;
    }

    // Clicks a button of the window as the user's click does: its clicked signal.
    void click(const char *name) const
    {
        QObject *button = find(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->property("enabled").toBool()) << name << " is disabled";
        QMetaObject::invokeMethod(button, "clicked");
        QCoreApplication::processEvents();
    }
};

// Lets the event loop run, so that deleteLater and the views' bindings catch up.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(OnboardingWindow, IsDueUntilFinishedOrSkipped)
{
    Fixture f;
    EXPECT_TRUE(OnboardingWindow::due(f.settings));
    f.settings.setValue("onboarding.skipped", true);
    EXPECT_FALSE(OnboardingWindow::due(f.settings));
    f.settings.setValue("onboarding.skipped", false);
    UserProfile done;
    done.onboarded = true;
    done.save(f.settings);
    EXPECT_FALSE(OnboardingWindow::due(f.settings));
}

TEST(OnboardingWindow, OpensAtWelcomeWithTheAccountsFirstNameAndTheStoredAutonomy)
{
    Fixture f;
    f.settings.setValue("pro.autonomy", "off");
    f.flow->show();
    ASSERT_NE(f.flow->window(), nullptr) << f.flow->problem().toStdString();
    EXPECT_EQ(f.flow->window()->title(), "Welcome to Mivel");
    EXPECT_EQ(f.flow->model().name(), "Robin");
    EXPECT_EQ(f.flow->model().autonomy(), "off");
    EXPECT_EQ(f.flow->model().index(), 0);
    EXPECT_EQ(f.flow->model().stepCount(), 7);
    // No account name: the name stays empty and the first button is disabled.
    Fixture g;
    g.accountName.clear();
    g.flow->show();
    EXPECT_EQ(g.flow->model().name(), "");
    EXPECT_FALSE(g.find("primary")->property("enabled").toBool());
    EXPECT_TRUE(g.find("skip")->property("visible").toBool());
}

TEST(OnboardingWindow, FinishingStoresTheAnswersAndOpensThePanel)
{
    Fixture f;
    f.settings.setValue("onboarding.skipped", true); // skipped before, opened from settings
    f.flow->show();
    OnboardingModel &model = f.flow->model();
    model.setName("Sam");
    model.toggleArea("health");
    model.setAutonomy("act");
    model.stepTraining(1);
    QSignalSpy finished(f.flow.get(), &OnboardingWindow::finished);
    for (int i = 0; i < 9; ++i) {
        f.click("primary");
        settle();
    }
    EXPECT_EQ(model.currentStep(), OnboardingStep::Ready);
    EXPECT_EQ(f.find("primary")->property("text").toString(), "Start using Mivel");
    f.click("primary");
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.panelShown, 1);
    EXPECT_EQ(f.flow->window(), nullptr) << "the window is closed and forgotten";
    const UserProfile stored = UserProfile::load(f.settings);
    EXPECT_TRUE(stored.onboarded);
    EXPECT_EQ(stored.name, "Sam");
    EXPECT_EQ(stored.trainingDaysPerWeek, 4);
    EXPECT_TRUE(stored.areas.contains(UserProfile::LifeArea::Health));
    EXPECT_EQ(f.settings.stringValue("pro.autonomy"), "act");
    EXPECT_TRUE(f.settings.boolValue("onboarding.skipped")) << "never cleared";
    EXPECT_FALSE(OnboardingWindow::due(f.settings));
    EXPECT_FALSE(model.profile().onboarded) << "the model itself is unchanged";
}

// A profile the disk won't take is said in the window, which stays on its last step with every
// answer as chosen; pressing the button again once the folder takes the file finishes.
TEST(OnboardingWindow, AnUnwritableStoreKeepsTheWindowAndTheAnswersAndSaysWhy)
{
    Fixture f;
    f.flow->show();
    OnboardingModel &model = f.flow->model();
    model.setName("Sam");
    model.setAutonomy("act");
    while (!model.lastStep()) {
        f.click("primary");
        settle();
    }
    // The settings file can't be written: a folder stands where it goes.
    const QString file = f.settings.fileName();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    QSignalSpy finished(f.flow.get(), &OnboardingWindow::finished);
    f.click("primary");
    settle();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(f.panelShown, 0);
    ASSERT_NE(f.flow->window(), nullptr) << "the window stays";
    EXPECT_TRUE(f.flow->window()->isVisible());
    EXPECT_TRUE(model.lastStep());
    EXPECT_EQ(model.name(), "Sam");
    EXPECT_EQ(model.autonomy(), "act");
    auto *error = qobject_cast<QQuickItem *>(f.find("saveError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->property("text").toString().startsWith("Your answers couldn't be saved."))
        << error->property("text").toString().toStdString();
    EXPECT_EQ(error->property("textFormat").toInt(), 0) << "plain text: it holds a folder's name";
    const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    auto *primary = qobject_cast<QQuickItem *>(f.find("primary"));
    const QRectF line = box(error);
    EXPECT_LE(line.bottom(), box(primary).top()) << "above the button, not over it";
    EXPECT_GE(line.top(), box(qobject_cast<QQuickItem *>(f.find("pages"))).bottom() - 0.5) << "under the page";
    EXPECT_LE(line.right(), f.flow->window()->width());
    // The closing page above it is still in sight whole (the hero gives way).
    auto *pages = qobject_cast<QQuickItem *>(f.find("pages"));
    QTest::qWait(800); // the hero's height springs to its new place
    auto *page = qvariant_cast<QQuickItem *>(pages->property("currentItem"));
    ASSERT_NE(page, nullptr);
    EXPECT_LE(box(page).top() + page->implicitHeight(), box(pages).bottom() + 0.5)
        << "page " << page->implicitHeight() << " in " << pages->height();

    // The folder takes the file again: the same press stores it all and goes on to the panel.
    ASSERT_TRUE(QDir(file).removeRecursively());
    f.click("primary");
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.panelShown, 1);
    EXPECT_EQ(f.flow->window(), nullptr);
    SettingsStore reread(QFileInfo(file).path(), "test");
    const UserProfile stored = UserProfile::load(reread);
    EXPECT_TRUE(stored.onboarded);
    EXPECT_EQ(stored.name, "Sam");
    EXPECT_EQ(reread.stringValue("pro.autonomy"), "act");
}

TEST(OnboardingWindow, AStoredOffAutonomyIsWrittenBackAsOff)
{
    Fixture f;
    f.settings.setValue("pro.autonomy", "off");
    f.flow->show();
    f.flow->finish();
    EXPECT_EQ(f.settings.stringValue("pro.autonomy"), "off");
    // Nothing stored at all: "ask".
    Fixture g;
    g.flow->show();
    g.flow->finish();
    EXPECT_EQ(g.settings.stringValue("pro.autonomy"), "ask");
}

TEST(OnboardingWindow, RestoreABackupHandsOverToTheRestoreWindow)
{
    Fixture f;
    f.flow->show();
    f.flow->model().setName("Sam");
    ASSERT_TRUE(f.find("restoreBackup"));
    EXPECT_TRUE(f.find("restoreBackup")->property("visible").toBool());
    f.click("restoreBackup");
    settle();
    EXPECT_EQ(f.restoresShown, 1);
    // The first-run window stays where it was, nothing stored.
    ASSERT_NE(f.flow->window(), nullptr);
    EXPECT_TRUE(f.flow->window()->isVisible());
    EXPECT_EQ(f.flow->model().currentStepName(), QStringLiteral("welcome"));
    EXPECT_EQ(f.flow->model().name(), QStringLiteral("Sam"));
    EXPECT_FALSE(f.settings.contains("coach.profile"));

    // Without a backup area the button isn't offered.
    Fixture none(false);
    none.flow->show();
    ASSERT_TRUE(none.find("restoreBackup"));
    EXPECT_FALSE(none.find("restoreBackup")->property("visible").toBool());
}

TEST(OnboardingWindow, SkippingStoresOnlyTheSkip)
{
    Fixture f;
    f.flow->show();
    f.flow->model().setName("Changed");
    f.flow->model().setAutonomy("act");
    QSignalSpy dismissed(f.flow.get(), &OnboardingWindow::dismissed);
    f.click("skip");
    settle();
    EXPECT_EQ(dismissed.count(), 0) << "skipping is no dismissal";
    EXPECT_TRUE(f.settings.boolValue("onboarding.skipped"));
    EXPECT_EQ(f.flow->window(), nullptr);
    EXPECT_EQ(f.panelShown, 0);
    EXPECT_FALSE(f.settings.contains("coach.profile"));
    EXPECT_FALSE(f.settings.contains("pro.autonomy"));
    // Opened again: the stored answers, not the dropped ones.
    f.flow->show();
    EXPECT_EQ(f.flow->model().name(), "Robin");
    EXPECT_EQ(f.flow->model().autonomy(), "ask");
}

TEST(OnboardingWindow, ClosingHidesStoresNothingAndReopensAtWelcome)
{
    Fixture f;
    f.flow->show();
    QQuickWindow *window = f.flow->window();
    QSignalSpy dismissed(f.flow.get(), &OnboardingWindow::dismissed);
    f.flow->model().go(3);
    f.flow->model().setName("Unsaved");
    window->close();
    settle();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(f.flow->window(), window) << "kept, only hidden";
    EXPECT_FALSE(f.settings.contains("coach.profile"));
    EXPECT_FALSE(f.settings.contains("onboarding.skipped"));
    EXPECT_TRUE(OnboardingWindow::due(f.settings));
    f.flow->show();
    EXPECT_EQ(f.flow->window(), window);
    EXPECT_EQ(f.flow->model().index(), 0);
    EXPECT_EQ(f.flow->model().name(), "Robin");
}

TEST(OnboardingWindow, EveryPageComesUpAndBackTurnsTheOtherWay)
{
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    QObject *pages = f.find("pages");
    ASSERT_NE(pages, nullptr);
    // The page coming in turns about its edge from 28 degrees, 3 points aside a degree, to flat;
    // going back it comes from the other side.
    const auto turn = [](QObject *page) -> std::pair<double, double> {
        QQmlListReference transforms(page, "transform");
        if (transforms.count() != 2)
            return {qQNaN(), qQNaN()};
        return {transforms.at(0)->property("angle").toDouble(), transforms.at(1)->property("x").toDouble()};
    };
    for (int at = 1; at < f.flow->model().stepCount(); ++at) {
        f.click("primary");
        QObject *page = pages->property("currentItem").value<QObject *>();
        ASSERT_NE(page, nullptr);
        if (at == 1) {
            // Read as the turn begins; a loaded machine may already be a frame or two into it.
            const auto [angle, shift] = turn(page);
            EXPECT_GT(angle, 5);
            EXPECT_LE(angle, 28);
            EXPECT_NEAR(shift, angle * 3, 1e-9);
            EXPECT_TRUE(QTest::qWaitFor([&] { return turn(page).first == 0; }, 3000));
        }
        settle();
        const QString step = f.flow->model().currentStepName();
        ASSERT_NE(page, nullptr) << "no page for " << step.toStdString();
        // The page shown is the step's own (named after it: "JobPage" for "job").
        const QString type = QString::fromLatin1(page->metaObject()->className());
        EXPECT_TRUE(type.startsWith(step.left(1).toUpper() + step.mid(1) + "Page")) << type.toStdString();
    }
    EXPECT_EQ(f.flow->model().currentStepName(), "ready");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 3000));
    f.click("back");
    const double back = turn(pages->property("currentItem").value<QObject *>()).first;
    EXPECT_LT(back, -5);
    EXPECT_GE(back, -28);
    settle();
    EXPECT_FALSE(f.flow->model().forward());
    EXPECT_EQ(f.flow->model().currentStepName(), "connect");
    EXPECT_FALSE(f.find("skip")->property("visible").toBool());
    EXPECT_TRUE(f.find("back")->property("visible").toBool());
}

TEST(OnboardingWindow, TheCloudRunsOnlyWhileTheWindowIsShown)
{
    Fixture f;
    f.flow->show();
    auto *field = qobject_cast<QQuickItem *>(f.find("particles"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("count").toInt(), 2400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("frames").toInt() > 2; }, 3000));
    EXPECT_TRUE(field->property("running").toBool());
    f.flow->window()->close();
    settle();
    EXPECT_FALSE(field->property("running").toBool()) << "a hidden window costs nothing";
    const int frames = field->property("frames").toInt();
    QTest::qWait(200);
    EXPECT_EQ(field->property("frames").toInt(), frames);
    // The step's shape follows the model.
    f.flow->show();
    f.flow->model().go(1);
    settle();
    EXPECT_EQ(field->property("shape").toInt(), 1) << "the job step shows the galaxy";
}

namespace {

// Processor time this thread has used, in milliseconds.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

TEST(OnboardingWindow, TheCloudIsDrawnOffTheMainThread)
{
    // A frame of the cloud costs milliseconds of drawing; while the first-run window shows, the
    // main thread answers the app's socket and input, so that drawing is done elsewhere: the main
    // thread spends well under one frame's drawing per frame shown.
    Fixture f;
    f.flow->show();
    auto *field = qobject_cast<QQuickItem *>(f.find("particles"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->property("frames").toInt() > 2; }, 3000));
    ASSERT_GT(field->width(), 0);

    const double t = 8.1e8;
    ParticleMorph morph;
    morph.shapeChanged(ParticleShape::Sphere, t);
    ParticleRenderer renderer;
    const QSize size(qCeil(field->width()), qCeil(field->height()));
    const double ratio = field->window()->effectiveDevicePixelRatio();
    (void)renderer.render(morph, 2400, t, size, ratio, true);
    constexpr int kDrawn = 20;
    const double drawStart = threadMs();
    for (int i = 0; i < kDrawn; ++i)
        (void)renderer.render(morph, 2400, t + 2 + i / 60.0, size, ratio, true);
    const double oneFrameMs = (threadMs() - drawStart) / kDrawn;

    const int framesBefore = field->property("frames").toInt();
    const double mainStart = threadMs();
    QTest::qWait(1000);
    const double mainMs = threadMs() - mainStart;
    const int frames = field->property("frames").toInt() - framesBefore;
    ASSERT_GT(frames, 5) << "the cloud ran";
    EXPECT_LT(mainMs / frames, oneFrameMs / 2) << "main thread: " << mainMs << " ms for " << frames
                                               << " frames; one frame's drawing: " << oneFrameMs << " ms";
}

TEST(OnboardingWindow, AStepVideoThatCannotPlayLeavesTheWindowWorking)
{
    // A file that is no video, where the welcome step's video would be: whatever the media back
    // end makes of it, the window walks through to the end.
    Fixture f;
    f.folder.write("Onboarding/onboarding-welcome.mp4", "not a video");
    f.flow->show();
    EXPECT_FALSE(f.flow->model().heroVideo().isEmpty());
    settle();
    for (int i = 0; i < 6; ++i) {
        f.click("primary");
        settle();
    }
    f.click("primary");
    settle();
    EXPECT_TRUE(UserProfile::load(f.settings).onboarded);
}

namespace {

// The items below `root` made from the QML type `type` ("ChoiceTile"), in tree order.
void collect(QQuickItem *root, const QString &type, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : root->childItems()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(type + QLatin1Char('_')))
            found << child;
        collect(child, type, found);
    }
}

QQuickItem *namedItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = namedItem(child, name))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> itemsOf(QQuickWindow *window, const QString &type)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), type, found);
    return found;
}

void walkTo(Fixture &f, const QString &step)
{
    while (f.flow->model().currentStepName() != step && !f.flow->model().lastStep()) {
        f.click("primary");
        settle();
    }
    ASSERT_EQ(f.flow->model().currentStepName(), step);
    // The page has settled in its place, and the one before is gone.
    QObject *pages = f.find("pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 10000));
    settle();
}

} // namespace

TEST(OnboardingWindow, ScreenReadersHearThePrePickedChoicesAndTheWorkingHours)
{
    QAccessible::setActive(true);
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health"); // the movement pages too
    settle();
    const struct {
        const char *step;
        const char *type;
        int prePicked;
    } pages[] = {
        {"day", "WeekdayButton", 5},     // Monday to Friday
        {"areas", "ChoiceTile", 5},      // the four usual areas and health, picked above
        {"style", "ChoiceTile", 1},      // the short tone
        {"style", "Pill", 1},            // ask first
        {"training", "Pill", 1},         // 45 minutes
        {"activities", "ChoiceTile", 2}, // gym and walk
        {"activities", "Pill", 0},       // no goal yet
        {"timing", "SkyCard", 1},        // whenever
    };
    for (const auto &page : pages) {
        walkTo(f, QString::fromLatin1(page.step));
        settle();
        int checked = 0;
        for (QQuickItem *item : itemsOf(f.flow->window(), QString::fromLatin1(page.type))) {
            if (!item->isVisible())
                continue;
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(item);
            ASSERT_NE(spoken, nullptr);
            const bool selected = item->property("selected").toBool();
            EXPECT_EQ(spoken->state().checked, selected)
                << page.step << ": " << spoken->text(QAccessible::Name).toStdString();
            EXPECT_TRUE(spoken->state().checkable) << page.step;
            checked += spoken->state().checked ? 1 : 0;
        }
        EXPECT_EQ(checked, page.prePicked) << page.step;
        if (QLatin1String(page.step) == QLatin1String("day")) {
            for (const auto &[name, said] : {std::pair{"hour-start", "Work starts at 09:00"},
                                             std::pair{"hour-end", "Work ends at 18:00"}}) {
                QQuickItem *hour = namedItem(f.flow->window()->contentItem(), QLatin1String(name));
                ASSERT_NE(hour, nullptr) << name;
                QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(hour);
                ASSERT_NE(spoken, nullptr);
                EXPECT_EQ(spoken->text(QAccessible::Name), QLatin1String(said));
            }
            // A pick made now is heard too, and the tile follows the model back.
            QList<QQuickItem *> days = itemsOf(f.flow->window(), QStringLiteral("WeekdayButton"));
            ASSERT_FALSE(days.isEmpty());

            for (int click = 0; click < 2; ++click) {
                const bool before = days.first()->property("selected").toBool();
                const QPointF centre = days.first()->mapToScene(QPointF(days.first()->width() / 2, days.first()->height() / 2));
                QTest::mouseClick(f.flow->window(), Qt::LeftButton, {}, centre.toPoint());
                settle();
                ASSERT_NE(days.first()->property("selected").toBool(), before) << "the click reached the day";
                EXPECT_EQ(QAccessible::queryAccessibleInterface(days.first())->state().checked,
                          days.first()->property("selected").toBool());
            }
        }
    }
    QAccessible::setActive(false);
}

TEST(OnboardingWindow, ConnectingTheCalendarIsTheYesTheCalendarToolsWouldAskFor)
{
    Fixture f;
    QDir().mkpath(f.folder.file("calendars/personal"));
    f.settings.setValue("apps.calendarFolders", QStringList{f.folder.file("calendars")});
    f.flow->show();
    auto calendarRow = [&] {
        for (const QVariant &row : f.flow->model().connectRows())
            if (row.toMap().value("id") == "calendar")
                return row.toMap();
        return QVariantMap();
    };
    ASSERT_FALSE(calendarRow().isEmpty()) << "the calendar row is there";
    EXPECT_FALSE(calendarRow().value("done").toBool());
    f.flow->model().connectRow("calendar");
    EXPECT_EQ(f.settings.object("apps.calendarAccess").value_or(QVariant()), QVariant(true));
    EXPECT_EQ(f.settings.object("apps.remindersAccess").value_or(QVariant()), QVariant(true));
    EXPECT_TRUE(calendarRow().value("done").toBool());
    EXPECT_EQ(calendarRow().value("detail").toString(), "Plan your day, find time, add things")
        << "the folder holds a calendar";
    EXPECT_EQ(calendarRow().value("doneText").toString(), "Connected");
    // No mail service handed in: no mail row rather than a button that does nothing.
    for (const QVariant &row : f.flow->model().connectRows())
        EXPECT_NE(row.toMap().value("id").toString(), "mail");
}

// The time controls as drawn: the week ring's count over its unit, the working hours as
// "09:00", and the day arc's sun and moon on the half circle (left of the top for 9:00, right
// of it for 18:00; at its ends for 5:00 and 23:00).
TEST(OnboardingWindow, TheTimeControlsShowTheirValues)
{
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    walkTo(f, "day");
    settle();
    QQuickItem *start = namedItem(f.flow->window()->contentItem(), "hour-start");
    QQuickItem *end = namedItem(f.flow->window()->contentItem(), "hour-end");
    QQuickItem *arc = namedItem(f.flow->window()->contentItem(), "dayArc");
    ASSERT_TRUE(start && end && arc);
    EXPECT_EQ(start->property("text").toString(), "09:00");
    EXPECT_EQ(end->property("text").toString(), "18:00");
    // The steppers' buttons draw their minus and plus, not their spoken names.
    for (QQuickItem *button : itemsOf(f.flow->window(), QStringLiteral("RoundButton"))) {
        if (!button->isVisible())
            continue;
        QObject *content = button->property("contentItem").value<QObject *>();
        ASSERT_NE(content, nullptr);
        EXPECT_FALSE(QString::fromLatin1(content->metaObject()->className()).startsWith("ControlText"))
            << qPrintable(button->property("text").toString());
        EXPECT_EQ(content->property("size").toInt(), 15) << qPrintable(button->property("text").toString());
    }
    QQuickItem *sun = namedItem(arc, "sun");
    QQuickItem *moon = namedItem(arc, "moon");
    ASSERT_TRUE(sun && moon);
    const auto middle = [](QQuickItem *item) { return QPointF(item->x() + item->width() / 2, item->y() + item->height() / 2); };
    const double radius = std::min(arc->height() + 5, arc->width() / 2 - 20);
    const QPointF centre(arc->width() / 2, arc->height() + 10);
    // The ends glide there; wait for them to settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(middle(sun).x() - (centre.x() + radius * std::cos(qDegreesToRadians(220.0)))) < 0.5; }));
    EXPECT_NEAR(middle(sun).y(), centre.y() + radius * std::sin(qDegreesToRadians(220.0)), 0.5);
    EXPECT_LT(middle(sun).x(), centre.x()) << "the sun left of the top";
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(middle(moon).x() - (centre.x() + radius * std::cos(qDegreesToRadians(310.0)))) < 0.5; }));
    EXPECT_GT(middle(moon).x(), centre.x()) << "the moon right of it";
    // An hour earlier: 08:00, the sun further left.
    const double before = middle(sun).x();
    f.flow->model().stepWorkStart(-1);
    settle();
    // The hours' row is made again from the model.
    start = namedItem(f.flow->window()->contentItem(), "hour-start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->property("text").toString(), "08:00");
    ASSERT_TRUE(QTest::qWaitFor([&] { return middle(sun).x() < before - 1; }));

    walkTo(f, "training");
    settle();
    QQuickItem *count = namedItem(f.flow->window()->contentItem(), "ringCount");
    QQuickItem *unit = namedItem(f.flow->window()->contentItem(), "ringUnit");
    ASSERT_TRUE(count && unit);
    const struct {
        int days;
        const char *count;
        const char *unit;
    } weeks[] = {{0, "0", "days a week"}, {1, "1", "day a week"}, {3, "3", "days a week"}, {7, "7", "days a week"}};
    for (const auto &w : weeks) {
        f.flow->model().stepTraining(w.days - f.flow->model().trainingDays());
        settle();
        EXPECT_EQ(count->property("text").toString(), QLatin1String(w.count));
        EXPECT_EQ(unit->property("text").toString(), QLatin1String(w.unit));
    }

    // The sky cards: tall, the picked one at full strength, larger and edged in white, the others
    // faint; each symbol floats while its card is shown; a click moves the pick.
    walkTo(f, "timing");
    settle();
    QQuickItem *lunch = namedItem(f.flow->window()->contentItem(), "sky-lunch");
    QQuickItem *evening = namedItem(f.flow->window()->contentItem(), "sky-afterWork");
    ASSERT_TRUE(lunch && evening);
    f.flow->model().setPreferredWindow("lunch");
    settle();
    const auto looksPicked = [](QQuickItem *card, bool picked) {
        QQuickItem *sky = namedItem(card, "sky");
        QQuickItem *edge = namedItem(card, "edge");
        ASSERT_TRUE(sky && edge);
        EXPECT_EQ(card->height(), 170);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(card->scale() - (picked ? 1.05 : 1.0)) < 0.003; }, 3000))
            << card->scale();
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(sky->opacity() - (picked ? 1.0 : 0.45)) < 0.01; }, 3000));
        EXPECT_EQ(edge->property("border").value<QObject *>()->property("width").toInt(), picked ? 2 : 1);
    };
    looksPicked(lunch, true);
    looksPicked(evening, false);
    QQuickItem *symbol = namedItem(lunch, "skySymbol");
    ASSERT_NE(symbol, nullptr);
    const double at = lunch->property("floatOffset").toDouble();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(lunch->property("floatOffset").toDouble() - at) > 0.5; }, 3000))
        << "the symbol floats";
    QMetaObject::invokeMethod(evening, "clicked");
    settle();
    EXPECT_EQ(f.flow->model().preferredWindow(), "afterWork");
    looksPicked(evening, true);
    looksPicked(lunch, false);

}

// The app's own pictures fill every tile at the size its kind asks (68 points compact, 54
// regular) and every sky card under its title, with no symbol; a picture the user puts in the
// data folder takes the place of the app's own.
TEST(OnboardingWindow, EveryTileAndSkyCardCarriesItsPicture)
{
    Fixture f;
    ASSERT_TRUE(QDir(f.folder.path()).mkpath("Onboarding"));
    QImage wide(80, 40, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(QDir(f.folder.path()).filePath("Onboarding/area-focus.png")));
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    const struct {
        const char *step;
        int tiles;
        double side;
    } pages[] = {{"job", 8, 68}, {"areas", 9, 54}, {"style", 3, 54}, {"activities", 8, 68}};
    for (const auto &page : pages) {
        walkTo(f, QString::fromLatin1(page.step));
        int shown = 0;
        for (QQuickItem *tile : itemsOf(f.flow->window(), QStringLiteral("ChoiceTile"))) {
            if (!tile->isVisible())
                continue;
            ++shown;
            const std::string art = tile->property("art").toString().toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return tile->property("hasArt").toBool(); }, 3000)) << art;
            QQuickItem *picture = namedItem(tile, "tilePicture");
            QQuickItem *image = namedItem(tile, "tileArt");
            ASSERT_TRUE(picture && image) << art;
            EXPECT_EQ(picture->width(), page.side) << art;
            EXPECT_EQ(picture->height(), page.side) << art;
            EXPECT_TRUE(image->isVisible()) << art;
            EXPECT_FALSE(namedItem(tile, "tileDisc")->isVisible()) << art << ": no symbol disc beside a picture";
            const double painted = image->property("paintedHeight").toDouble();
            if (art == "area-focus")
                EXPECT_NEAR(painted, page.side / 2, 1) << "the user's own wide picture";
            else
                EXPECT_NEAR(painted, page.side, 1) << art << ": the app's own square one";
        }
        EXPECT_EQ(shown, page.tiles) << page.step;
    }
    walkTo(f, "timing");
    const QList<QQuickItem *> cards = itemsOf(f.flow->window(), QStringLiteral("SkyCard"));
    ASSERT_EQ(cards.size(), 4);
    for (QQuickItem *card : cards) {
        const std::string art = card->property("art").toString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->property("hasArt").toBool(); }, 3000)) << art;
        EXPECT_FALSE(namedItem(card, "skySymbol")->isVisible()) << art;
        EXPECT_TRUE(namedItem(card, "scene")->isVisible()) << art;
        EXPECT_FALSE(namedItem(card, "sky")->isVisible()) << art;
    }
    // The lunch scene is drawn, not a dark card: its sky near the top is a clear blue.
    QQuickItem *lunch = namedItem(f.flow->window()->contentItem(), "sky-lunch");
    ASSERT_NE(lunch, nullptr);
    QTest::qWait(600);
    const QImage shot = f.flow->window()->grabWindow();
    const qreal ratio = f.flow->window()->devicePixelRatio();
    const QPointF at = lunch->mapToScene(QPointF(lunch->width() / 2, lunch->height() * 0.2)) * ratio;
    const QColor sky = shot.pixelColor(at.toPoint());
    EXPECT_GT(sky.blue(), 120) << sky.name().toStdString();
    EXPECT_GT(sky.blue(), sky.red() + 40) << sky.name().toStdString();
}

// A chosen tile grows, carries its check mark and its gradient edge, and leans towards the
// pointer: at the top leading corner of a nominal tile −4 degrees across and +4 up; flat again
// once the pointer leaves.
TEST(OnboardingWindow, AChosenTileIsMarkedAndATileLeansTowardsThePointer)
{
    Fixture f;
    f.flow->show();
    settle();
    walkTo(f, "job");
    const QList<QQuickItem *> tiles = itemsOf(f.flow->window(), QStringLiteral("ChoiceTile"));
    ASSERT_EQ(tiles.size(), 8);
    QQuickItem *tech = tiles.first();
    QQuickItem *design = tiles.at(1);
    EXPECT_FALSE(namedItem(tech, "tileCheck")->isVisible());
    EXPECT_FALSE(namedItem(tech, "tileEdge")->isVisible());
    QMetaObject::invokeMethod(tech, "clicked");
    settle();
    EXPECT_EQ(f.flow->model().job(), "tech");
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(tech->scale() - 1.03) < 0.002; }, 3000)) << tech->scale();
    EXPECT_TRUE(QTest::qWaitFor([&] { return namedItem(tech, "tileCheck")->opacity() > 0.99; }, 3000));
    EXPECT_TRUE(namedItem(tech, "tileEdge")->isVisible());
    EXPECT_FALSE(namedItem(design, "tileCheck")->isVisible()) << "one job at a time";
    EXPECT_EQ(design->scale(), 1);

    const QPointF corner = design->mapToScene(QPointF(0.5, 0.5));
    QTest::mouseMove(f.flow->window(), corner.toPoint());
    QTest::qWait(600); // the lean springs over
    EXPECT_NEAR(design->property("turnAcross").toDouble(), -4, 0.15);
    EXPECT_NEAR(design->property("turnUp").toDouble(), 4, 0.15);
    QTest::mouseMove(f.flow->window(), QPoint(2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(design->property("turnAcross").toDouble()) < 0.01; }, 3000));
    EXPECT_NEAR(design->property("turnUp").toDouble(), 0, 0.01);
}

// A connect row shows its picture at 48 points when one is found (calendar, AI apps), else its
// symbol on a 42-point tile of its tint (mail has no picture).
TEST(OnboardingWindow, AConnectRowShowsItsPictureOrElseItsSymbolTile)
{
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    OnboardingWindow::Services services{settings, {}, {}, {}, {}, {}, {}, {}};
    services.showPanel = [] {};
    services.openSettings = [](const QString &) {};
    services.dataFolder = folder.path();
    services.accountFirstName = [] { return QStringLiteral("Robin"); };
    services.readMail = []() -> QCoro::Task<std::optional<OnboardingModel::MailFound>> { co_return std::nullopt; };
    OnboardingWindow flow(services);
    flow.show();
    ASSERT_NE(flow.window(), nullptr) << flow.problem().toStdString();
    QObject *primary = flow.window()->findChild<QObject *>("primary");
    ASSERT_NE(primary, nullptr);
    while (flow.model().currentStepName() != "connect" && !flow.model().lastStep()) {
        QMetaObject::invokeMethod(primary, "clicked");
        settle();
    }
    ASSERT_EQ(flow.model().currentStepName(), "connect");
    QObject *pages = flow.window()->findChild<QObject *>("pages");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 10000));
    settle();
    QList<QQuickItem *> arts;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("connectArt"))
                arts << child;
            look(child);
        }
    };
    look(flow.window()->contentItem());
    ASSERT_EQ(arts.size(), 3) << "mail, calendar and the AI apps";
    int pictured = 0;
    for (QQuickItem *art : arts) {
        QQuickItem *tile = namedItem(art->parentItem(), "connectTile");
        ASSERT_NE(tile, nullptr);
        QTest::qWaitFor([&] { return art->isVisible(); }, 1000);
        // The row's title is drawn 14.5 high: the 15 pixel font scaled down to it.
        QQuickItem *title = namedItem(art->parentItem()->parentItem(), "connectTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(title->property("size").toDouble(), 14.5, 0.01);
        QQuickItem *label = qvariant_cast<QQuickItem *>(title->property("label"));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->property("font").value<QFont>().pixelSize() * label->scale(), 14.5, 0.01);
        EXPECT_NEAR(title->height(), label->implicitHeight() * label->scale(), 0.5) << "as high as it is drawn";
        if (art->isVisible()) {
            ++pictured;
            EXPECT_EQ(art->width(), 48);
            EXPECT_FALSE(tile->isVisible());
        } else {
            EXPECT_TRUE(tile->isVisible());
            EXPECT_EQ(tile->width(), 42);
        }
    }
    EXPECT_EQ(pictured, 2) << "the calendar's and the AI apps' rows have pictures, mail has none";
}

namespace {

// The colour drawn at `point` of `item` (its own coordinates) in a grab of its window.
QColor drawnAt(QQuickItem *item, QPointF point)
{
    const QImage shot = item->window()->grabWindow();
    const QPointF at = item->mapToScene(point) * item->window()->devicePixelRatio();
    return shot.pixelColor(at.toPoint());
}

} // namespace

// The name field's edge is drawn just inside it, violet at the leading side running to pink at
// the trailing one, over the field's own fill.
TEST(OnboardingWindow, TheNameFieldsEdgeRunsVioletToPink)
{
    Fixture f;
    f.flow->show();
    settle();
    QObject *pages = f.find("pages");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 10000));
    auto *field = qobject_cast<QQuickItem *>(f.find("name"));
    ASSERT_NE(field, nullptr);
    QTest::qWait(300);
    const double middle = field->height() / 2;
    const QColor leading = drawnAt(field, {0.6, middle});
    const QColor trailing = drawnAt(field, {field->width() - 0.6, middle});
    const QColor inside = drawnAt(field, {6, middle});
    const auto name = [](QColor c) { return c.name().toStdString(); };
    EXPECT_GT(leading.blue(), leading.red() + 8) << "violet at the leading side: " << name(leading);
    EXPECT_GT(trailing.red(), trailing.blue() + 8) << "pink at the trailing side: " << name(trailing);
    EXPECT_GT(leading.lightness(), inside.lightness() + 6) << name(leading) << " over " << name(inside);
    EXPECT_GT(trailing.lightness(), inside.lightness() + 6) << name(trailing) << " over " << name(inside);
}

// The first run's texts are drawn at their sizes, the ones between whole pixels by the kit's
// scaled text: a tile's title and detail, the week ring's count and its unit, a working hour,
// a connect row's detail and the closing page's promises.
TEST(OnboardingWindow, ItsTextsAreDrawnAtTheirSizes)
{
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    // The first shown item of that name with a text, and the height its glyphs are drawn at.
    const auto shown = [&](const QString &name) -> QQuickItem * {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (found)
                    return;
                if (child->objectName() == name && child->isVisible() && !child->property("text").toString().isEmpty())
                    found = child;
                else
                    look(child);
            }
        };
        look(f.flow->window()->contentItem());
        return found;
    };
    const auto drawn = [](QQuickItem *item) {
        QQuickItem *text = item;
        if (auto *label = qvariant_cast<QQuickItem *>(item->property("label")))
            text = label;
        return text->property("font").value<QFont>().pixelSize() * text->scale();
    };
    const struct {
        const char *step;
        const char *name;
        double size;
        bool bold;
    } cases[] = {
        {"day", "hour-start", 26, true},
        {"areas", "tileTitle", 13.5, false},
        {"areas", "tileDetail", 11.5, false},
        {"training", "ringCount", 46, true},
        {"training", "ringUnit", 12, false},
        {"connect", "connectDetail", 12.5, false},
        {"ready", "promiseText", 14.5, false},
    };
    for (const auto &c : cases) {
        walkTo(f, QString::fromLatin1(c.step));
        QQuickItem *item = shown(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_NEAR(drawn(item), c.size, 0.01) << c.name;
        if (c.bold) {
            EXPECT_TRUE(item->property("font").value<QFont>().bold()) << c.name;
        }
    }
}

// Each promise on the closing page carries its tinted symbol in a narrow column level with its
// first line, and a long promise wraps whole beside it.
TEST(OnboardingWindow, ThePromisesCarryTheirTintedSymbolLevelWithTheFirstLine)
{
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    walkTo(f, "ready");
    QList<QQuickItem *> symbols;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("promiseSymbol") && child->isVisible())
                symbols << child;
            look(child);
        }
    };
    look(f.flow->window()->contentItem());
    ASSERT_EQ(symbols.size(), 4);
    QTest::qWait(300);
    for (QQuickItem *symbol : symbols) {
        QQuickItem *line = symbol->parentItem();
        QQuickItem *text = nullptr;
        for (QQuickItem *child : line->childItems())
            if (child != symbol && child->property("lineCount").isValid())
                text = child;
        ASSERT_NE(text, nullptr);
        const std::string said = text->property("text").toString().toStdString();
        EXPECT_EQ(symbol->width(), 26) << said;
        EXPECT_LT(symbol->x(), text->x()) << said;
        EXPECT_EQ(symbol->y(), text->y()) << said << ": level with the first line";
        const double lineHeight = text->height() / std::max(1, text->property("lineCount").toInt());
        EXPECT_LE(symbol->height(), lineHeight * 1.5) << said << ": one line high, not the whole text's";
        EXPECT_GE(text->height() + 0.5, text->implicitHeight()) << said << ": never cut short";
    }
    // The morning's promise comes first; its symbol is the sun in amber.
    QQuickItem *morning = symbols.first();
    const QColor sun = drawnAt(morning, {morning->width() / 2, morning->height() / 2});
    EXPECT_GT(sun.red(), sun.blue() + 60) << sun.name().toStdString();
    EXPECT_GT(sun.green(), sun.blue() + 30) << sun.name().toStdString();
}

// What the first run says of undoing is one sentence, the same on every page that says it, and
// the closing page's.
TEST(OnboardingWindow, EveryPageSaysTheSameOfUndoing)
{
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    QObject *pages = f.find("pages");
    ASSERT_NE(pages, nullptr);
    QMap<QString, QStringList> said; // sentence to the steps that show it
    for (;;) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 10000));
        settle();
        const QString step = f.flow->model().currentStepName();
        auto *page = pages->property("currentItem").value<QQuickItem *>();
        ASSERT_NE(page, nullptr) << step.toStdString();
        std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            const QString text = item->property("text").toString();
            if (item->isVisible()
                && (text.contains(QLatin1String("undo"), Qt::CaseInsensitive) || text.contains(QLatin1String("puts back"))))
                said[text] << step;
            for (QQuickItem *child : item->childItems())
                look(child);
        };
        look(page);
        if (f.flow->model().lastStep())
            break;
        f.click("primary");
    }
    ASSERT_EQ(said.size(), 1) << QStringList(said.keys()).join(" | ").toStdString();
    EXPECT_EQ(said.firstKey(), QStringLiteral("Most of what I do, one click puts back."));
    EXPECT_TRUE(said.first().contains("style")) << said.first().join(",").toStdString();
    EXPECT_TRUE(said.first().contains("ready")) << said.first().join(",").toStdString();
}

// A sky card's picture is cut round at the card's corners on a renderer that draws no masks:
// the corner just outside the rounded border shows the window's background, not the picture.
TEST(OnboardingWindow, ASkyCardsPictureKeepsInsideItsRoundedCorners)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Fixture f;
    f.flow->show();
    f.flow->model().toggleArea("health");
    settle();
    walkTo(f, "timing");
    QQuickItem *lunch = namedItem(f.flow->window()->contentItem(), "sky-lunch");
    ASSERT_NE(lunch, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lunch->property("hasArt").toBool(); }, 3000));
    f.flow->model().setPreferredWindow("lunch");
    QTest::qWait(800); // the card has grown and the page has settled
    const QImage shot = f.flow->window()->grabWindow();
    const qreal ratio = f.flow->window()->devicePixelRatio();
    const auto at = [&](QPointF local) { return shot.pixelColor((lunch->mapToScene(local) * ratio).toPoint()); };
    const QColor sky = at(QPointF(lunch->width() / 2, lunch->height() * 0.2));
    ASSERT_GT(sky.blue(), sky.red() + 40) << "the picture is drawn: " << sky.name().toStdString();
    for (const QPointF corner : {QPointF(2, 2), QPointF(lunch->width() - 2, 2)}) {
        const QColor seen = at(corner);
        EXPECT_LT(seen.blue(), seen.red() + 40) << corner.x() << ": " << seen.name().toStdString();
        EXPECT_LT(seen.blue(), 90) << corner.x() << ": " << seen.name().toStdString();
    }
}

// At the window's own size, with every source to connect (mail with its link, the calendar, the
// AI apps, the wearables): every row is in sight without scrolling. The areas page's tiles, the
// last row chosen, stay above the bottom bar. On the activities page the goals stand in a
// centred grid of three even columns 8 apart, above the bottom bar.
TEST(OnboardingWindow, TheConnectRowsAndTheGoalsFitThePageArea)
{
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    OnboardingWindow::Services services{settings, {}, {}, {}, {}, {}, {}, {}};
    services.showPanel = [] {};
    services.openSettings = [](const QString &) {};
    services.dataFolder = folder.path();
    services.accountFirstName = [] { return QStringLiteral("Robin"); };
    services.readMail = []() -> QCoro::Task<std::optional<OnboardingModel::MailFound>> {
        co_return OnboardingModel::MailFound{2, QStringLiteral("Gmail and Fastmail")};
    };
    services.wearableConnected = [] { return false; };
    OnboardingWindow flow(services);
    flow.show();
    ASSERT_NE(flow.window(), nullptr) << flow.problem().toStdString();
    flow.model().toggleArea("health");
    QObject *primary = flow.window()->findChild<QObject *>("primary");
    QObject *pages = flow.window()->findChild<QObject *>("pages");
    ASSERT_TRUE(primary && pages);
    QQuickItem *back = namedItem(flow.window()->contentItem(), "back");
    ASSERT_NE(back, nullptr);
    const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const auto walk = [&](const char *step) {
        while (flow.model().currentStepName() != QLatin1String(step) && !flow.model().lastStep()) {
            QMetaObject::invokeMethod(primary, "clicked");
            settle();
        }
        ASSERT_EQ(flow.model().currentStepName(), QLatin1String(step));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, 10000));
        settle();
    };

    walk("areas");
    // Every tile of the last row chosen (a chosen tile grows a little): all are still above the
    // bottom bar's buttons.
    for (const char *area : {"money", "home", "travel"})
        flow.model().toggleArea(QString::fromLatin1(area));
    QTest::qWait(800); // the hero's height and the tiles spring to their new places
    {
        QList<QQuickItem *> tiles;
        for (QQuickItem *tile : itemsOf(flow.window(), QStringLiteral("ChoiceTile")))
            if (tile->isVisible())
                tiles << tile;
        ASSERT_EQ(tiles.size(), 9);
        auto *primaryItem = qobject_cast<QQuickItem *>(primary);
        ASSERT_NE(primaryItem, nullptr);
        const qreal bar = std::min(box(back).top(), box(primaryItem).top());
        for (int i = 0; i < tiles.size(); ++i)
            EXPECT_LT(box(tiles[i]).bottom(), bar) << "tile " << i << " above the bottom bar";
    }

    walk("activities");
    QTest::qWait(800); // the hero's height springs to its new place
    QQuickItem *grid = namedItem(flow.window()->contentItem(), "goalGrid");
    ASSERT_NE(grid, nullptr);
    QList<QQuickItem *> goals;
    for (const QVariant &goal : flow.model().goalChoices())
        if (QQuickItem *pill = namedItem(grid, "goal-" + goal.toMap().value("id").toString()))
            goals << pill;
    ASSERT_EQ(goals.size(), flow.model().goalChoices().size());
    ASSERT_GE(goals.size(), 4);
    const QRectF page = box(qvariant_cast<QQuickItem *>(pages->property("currentItem")));
    for (int i = 0; i < goals.size(); ++i) {
        SCOPED_TRACE(i);
        QQuickItem *cell = goals[i]->parentItem();
        EXPECT_NEAR(cell->width(), (page.width() - 16) / 3, 0.5) << "three even columns over the page";
        EXPECT_NEAR(box(cell).x(), page.x() + (i % 3) * (cell->width() + 8), 0.5) << "8 apart";
        EXPECT_NEAR(box(goals[i]).center().x(), box(cell).center().x(), 0.5) << "centred in its column";
        EXPECT_LT(box(goals[i]).bottom(), box(back).top()) << "above the bottom bar";
        if (i >= 3)
            EXPECT_NEAR(box(cell).top(), box(goals[i - 3]->parentItem()).bottom() + 8, 0.5) << "rows 8 apart";
    }

    walk("connect");
    QQuickItem *rows = namedItem(flow.window()->contentItem(), "connectRows");
    ASSERT_NE(rows, nullptr);
    flow.model().connectRow("mail"); // the accounts are read: the link to add one comes under the row
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QVariantList list = flow.model().connectRows();
        return list.size() == 5 && list.last().toMap().value("id") == "wearables";
    }, 5000)) << "mail, its link, the calendar, the AI apps and the wearables: "
              << QJsonDocument::fromVariant(flow.model().connectRows()).toJson().toStdString();
    QTest::qWait(800); // the hero's height springs to its new place
    EXPECT_LE(rows->property("contentHeight").toDouble(), rows->height()) << "nothing to scroll";
    QQuickItem *column = rows->property("contentItem").value<QQuickItem *>()->childItems().value(0);
    ASSERT_NE(column, nullptr);
    int seen = 0;
    for (QQuickItem *row : column->childItems()) {
        if (!row->inherits("QQuickLoader"))
            continue;
        ++seen;
        EXPECT_TRUE(box(rows).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box(row))) << "row " << seen;
        EXPECT_LT(box(row).bottom(), box(back).top()) << "row " << seen;
    }
    EXPECT_EQ(seen, 5);
}
