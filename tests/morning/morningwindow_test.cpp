// The morning window over its views on the offscreen platform: the tool window kept above and
// placed on the screen's free area, the card's sections for what the brief holds, Esc and the
// close button with their fade, a second opening replacing the first, the plan written into a
// real task folder once (a second press and a reopened plan add nothing twice, a failed write
// says why and leaves nothing), a to-do's tick and its undo, and the card light and dark.
#include "agent/tools/undobarmodel.h"
#include "app/clocktext.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "day/dayplan.h"
#include "healthcoach/readiness.h"
#include "morning/endofdaywindow.h"
#include "morning/morningwindow.h"
#include "morning/qml/morningviews.h"
#include "morning/yourday.h"
#include "platform/fakesystemvoice.h"
#include "voice/speaker.h"
#include "signals/signalmarks.h"
#include "signals/signalviews.h"
#include "app/settingsstore.h"
#include "support/dashboardpage.h"
#include "support/finditem.h"
#include "support/qmlnetworkprobe.h"
#include "support/wait.h"
#include "ui/fakeappearancesettings.h"
#include "ui/themecolours.h"
#include "ui/uiservices.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QImage>
#include <QJSValue>
#include <QRegularExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mivel;
using namespace mivel::morning;

namespace {

// The signal marks the promise rows settle into.
class RecordingMarks final : public brief::PromiseMarks
{
public:
    int calls = 0;
    std::function<void()> setMarked(const brief::Promise &, bool) override
    {
        ++calls;
        return [] {};
    }
};

// The activity log the written plan is recorded in.
class RecordingActivity final : public ActivityLogSink
{
public:
    QList<ActivityEntry> entries;
    void add(ActivityEntry entry) override { entries << std::move(entry); }
};

QDateTime at(int h, int m)
{
    return QDateTime(QDate::currentDate(), QTime(h, m));
}

class MorningWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferDark);
        UiServices::instance().setAppearance(&appearance);
        window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); },
                                                 [this] { return services(); });
    }
    void TearDown() override
    {
        window.reset();
        UiServices::instance().setAppearance(nullptr);
    }

    MorningServices services()
    {
        MorningServices s;
        s.now = [this] { return now; };
        s.journal = &journal;
        s.target = [this] {
            day::CalendarTarget t;
            t.folder = folder;
            t.allowed = true;
            return t;
        };
        s.complete = complete;
        s.marks = &marks;
        s.findSubscriptions = findSubscriptions;
        s.undo = [this](QUuid id) -> QCoro::Task<std::optional<QString>> {
            VdirEventStore store(QStringList{folder});
            Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
            const auto done = co_await undoer.undo(id);
            co_return done ? std::nullopt : std::optional<QString>(QStringLiteral("it didn't go back"));
        };
        s.openMoney = [this] { ++moneyOpened; };
        s.tasksApp = tasksApp;
        s.speaker = speakerUsed;
        s.openTasks = openTasks;
        s.openCalendar = openCalendar;
        s.activity = &activity;
        return s;
    }

    bool visible(const char *name)
    {
        auto *item = qobject_cast<QQuickItem *>(test::find(window->window(), QString::fromLatin1(name)));
        return item && item->isVisible();
    }
    // The first item of that name on screen.
    QQuickItem *shownItem(const char *name)
    {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!found && item->objectName() == QLatin1String(name) && item->isVisible())
                found = item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->window()->contentItem());
        return found;
    }
    int count(const char *name)
    {
        int n = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                ++n;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->window()->contentItem());
        return n;
    }
    MorningBrief dayWithTodos()
    {
        MorningBrief day;
        day.brief.greeting = QStringLiteral("Good morning");
        day.brief.date = now;
        day.brief.reminders << brief::Reminder{QStringLiteral("todo-1"), QStringLiteral("Write the <b>report</b>"),
                                               std::nullopt, QStringLiteral("Work"), {}}
                            << brief::Reminder{QStringLiteral("todo-2"), QStringLiteral("Call the bank"), std::nullopt, {}, {}};
        return day;
    }

    FakeSystemVoice voice;
    std::unique_ptr<Speaker> speaker;
    RecordingMarks marks;
    RecordingActivity activity;
    FakeAppearanceSettings appearance;
    std::unique_ptr<MorningWindow> window;
    UndoJournal journal{std::nullopt};
    QTemporaryDir vdir;
    QString folder = vdir.path();
    QDateTime now = at(8, 0);
    std::function<std::expected<Undoable, QString>(const brief::Reminder &)> complete;
    std::function<QCoro::Task<QString>()> findSubscriptions;
    int moneyOpened = 0;
    Speaker *speakerUsed = nullptr;
    std::function<bool()> tasksApp;
    std::function<void()> openTasks;
    std::function<bool()> openCalendar;
};

QCoro::Task<void> waitForRelease(bool *release)
{
    while (!*release)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

QCoro::Task<QString> findAfterRelease(bool *release)
{
    co_await waitForRelease(release);
    co_return QStringLiteral("Found 2 new subscriptions — on the Life page.");
}

TEST_F(MorningWindowTest, AToolWindowKeptAboveWithTheSectionsTheBriefHolds)
{
    window->show(sampleBrief(now, QTimeZone::systemTimeZone()), false);
    QQuickWindow *shown = window->window();
    ASSERT_TRUE(shown);
    const Qt::WindowFlags flags = shown->flags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // No compositor here: the window is the card, opaque, centred on the free area.
    EXPECT_FALSE(window->transparent());
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->panelRect(), panelGeometry(free, false));
    ASSERT_TRUE(test::waitUntil([&] { return shown->width() == kNarrowCard; }));
    EXPECT_EQ(shown->x(), window->panelRect().x() + (kNarrowPanel - kNarrowCard) / 2);
    EXPECT_GE(shown->y(), window->panelRect().y() + 20);
    EXPECT_LE(shown->height(), window->panelRect().height() - 40);

    ASSERT_TRUE(test::waitUntil([&] { return visible("daySection"); }));
    EXPECT_TRUE(visible("todoSection"));
    EXPECT_FALSE(visible("tripSection")) << "no trip in the sample";
    EXPECT_FALSE(visible("tonightSection"));
    EXPECT_FALSE(visible("sideColumn"));
    EXPECT_EQ(count("timelineNow"), 1);
    EXPECT_EQ(count("timelineEvent"), 4);
    EXPECT_EQ(count("todoRow"), 2);
    // The sample can't tick or plan what isn't the user's.
    EXPECT_EQ(count("tickButton"), 0);
    EXPECT_FALSE(visible("planButton"));
    // Its promise settles into nothing of the user's.
    MorningModel *card = window->card();
    ASSERT_EQ(card->promises().size(), 1);
    auto *row = qobject_cast<brief::BriefPromiseRowModel *>(card->promises().first());
    row->settle(false);
    EXPECT_TRUE(row->gone());
    EXPECT_EQ(marks.calls, 0);
}

TEST_F(MorningWindowTest, TheHeaderShowsTheWeatherAndThePlanWhatDidntFit)
{
    MorningBrief day = dayWithTodos();
    day.brief.weather = brief::Weather{QStringLiteral("Berlin"), 12, 21, 12, 40, QStringLiteral("sun.max.fill"), QStringLiteral("Sunny")};
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("weather"); }));
    EXPECT_EQ(shownItem("weatherNow")->property("text").toString(), QStringLiteral("12°"));
    EXPECT_EQ(shownItem("weatherLine")->property("text").toString(), QStringLiteral("Sunny · H 21° L 12°"));
    EXPECT_EQ(shownItem("weatherPlace")->property("text").toString(), QStringLiteral("Berlin"));
    const QVariantList chips = window->card()->chips();
    EXPECT_TRUE(std::ranges::any_of(chips, [](const QVariant &c) { return c.toMap().value("text") == "40% rain"; }));
    // The symbol is drawn in the colour of what it shows.
    QQuickItem *view = shownItem("weatherSymbol");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("color").value<QColor>(), QColor(QStringLiteral("#F59E0B")));
    while (view && view->metaObject()->indexOfMethod("weatherTint(QVariant)") < 0)
        view = view->parentItem();
    ASSERT_NE(view, nullptr);
    const std::pair<const char *, const char *> tints[] = {
        {"sun.max.fill", "#F59E0B"},  {"cloud.sun.fill", "#F59E0B"},      {"moon.stars.fill", "#818CF8"},
        {"cloud.moon.fill", "#818CF8"}, {"cloud.fill", "#94A3B8"},        {"cloud.fog.fill", "#94A3B8"},
        {"cloud.rain.fill", "#3B82F6"}, {"cloud.drizzle.fill", "#3B82F6"}, {"cloud.heavyrain.fill", "#3B82F6"},
        {"cloud.snow.fill", "#38BDF8"}, {"cloud.sleet.fill", "#38BDF8"},  {"cloud.bolt.rain.fill", "#EAB308"},
    };
    for (const auto &[symbol, tint] : tints) {
        QVariant drawn;
        ASSERT_TRUE(QMetaObject::invokeMethod(view, "weatherTint", Q_RETURN_ARG(QVariant, drawn),
                                              Q_ARG(QVariant, QString::fromLatin1(symbol))));
        EXPECT_EQ(drawn.value<QColor>(), QColor(QString::fromLatin1(tint))) << symbol;
    }
    // An empty place: two lines.
    day.brief.weather->place.clear();
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("weather"); }));
    EXPECT_EQ(shownItem("weatherPlace"), nullptr);
    // No weather: no block.
    day.brief.weather.reset();
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("greeting"); }));
    EXPECT_FALSE(visible("weather"));
    // A greeting too long for the line shrinks to fit it, on one line.
    day.brief.greeting = QStringLiteral("Good afternoon, Maximiliane Oberhofer");
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("greeting"); }));
    QQuickItem *greeting = shownItem("greeting");
    ASSERT_TRUE(test::waitUntil([&] { return greeting->width() > 0; }));
    EXPECT_EQ(greeting->property("lineCount").toInt(), 1);
    EXPECT_LE(greeting->property("contentWidth").toReal(), greeting->width() + 1)
        << greeting->property("contentWidth").toReal() << " in " << greeting->width();

    // A plan with more to-dos than the afternoon holds says what didn't fit.
    now = at(17, 0);
    MorningBrief busy = dayWithTodos();
    for (int i = 0; i < 6; ++i)
        busy.brief.reminders << brief::Reminder{QStringLiteral("more-%1").arg(i), QStringLiteral("Task %1").arg(i), std::nullopt, {}, {}};
    window->show(busy, false);
    MorningModel *card = window->card();
    card->togglePlan();
    ASSERT_FALSE(card->planLeft().isEmpty()) << card->planEmpty().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planLeft") != nullptr; }));
    EXPECT_EQ(shownItem("planLeft")->property("text").toString(),
              QStringLiteral("Didn't fit today: ") + card->planLeft().join(QStringLiteral(", ")));
}

TEST_F(MorningWindowTest, ARowFoldsOutItsDetailsAndCompleteTicksIt)
{
    QStringList completed;
    complete = [&](const brief::Reminder &r) -> std::expected<Undoable, QString> {
        completed << r.id;
        return Undoable{};
    };
    MorningBrief day = dayWithTodos();
    day.brief.reminders[0].due = at(14, 30);
    day.brief.reminders[0].notes = QStringLiteral("The <i>Q3</i> figures");
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return count("todoRow") == 2; }));
    EXPECT_EQ(count("todoDetails"), 0);
    EXPECT_EQ(shownItem("todoDue")->property("text").toString(), clockText(at(14, 30), TripClock::desktop()));
    QMetaObject::invokeMethod(shownItem("foldButton"), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return count("todoDetails") == 1; }));
    // Due, List and Notes, as plain text; the second row stays folded.
    EXPECT_EQ(count("todoDetail"), 3);
    QStringList values;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("todoDetailValue") && item->isVisible())
            values << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->window()->contentItem());
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], dueLine(at(14, 30), TripClock::desktop()));
    EXPECT_EQ(values[1], QStringLiteral("Work"));
    EXPECT_EQ(values[2], QStringLiteral("The <i>Q3</i> figures"));
    EXPECT_EQ(shownItem("openTasksButton"), nullptr) << "no task-list app installed";
    QMetaObject::invokeMethod(shownItem("completeButton"), "clicked");
    EXPECT_EQ(completed, QStringList{QStringLiteral("todo-1")});
    ASSERT_TRUE(test::waitUntil([&] { return count("todoRow") == 1; }));

    // With a task-list app: "Open in Tasks" starts it, the card closing so it is in front.
    int tasksOpened = 0;
    tasksApp = [] { return true; };
    openTasks = [&] { ++tasksOpened; };
    window->show(dayWithTodos(), false);
    ASSERT_TRUE(test::waitUntil([&] { return count("todoRow") == 2; }));
    QMetaObject::invokeMethod(shownItem("foldButton"), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("openTasksButton") != nullptr; }));
    QPointer<QQuickWindow> shown = window->window();
    QMetaObject::invokeMethod(shownItem("openTasksButton"), "clicked");
    EXPECT_EQ(tasksOpened, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shown.isNull(); }, std::chrono::milliseconds(2000))) << "the card closes";
}

// A double click on an event brings up the calendar app, the card closing so it is in front; a
// single click does nothing, and with no calendar app to start the card stays.
TEST_F(MorningWindowTest, ADoubleClickOnAnEventOpensTheCalendarApp)
{
    struct Case {
        const char *name;
        bool started; // the calendar app could be started
        bool twice;   // a double click, not a single one
        int opened;
        bool closes;
    };
    const Case cases[] = {
        {"double click", true, true, 1, true},
        {"single click", true, false, 0, false},
        {"no calendar app", false, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        openCalendar = [&] {
            ++opened;
            return c.started;
        };
        MorningBrief day = dayWithTodos();
        brief::Event standup;
        standup.id = QStringLiteral("standup");
        standup.title = QStringLiteral("Standup");
        standup.start = at(9, 30);
        standup.end = at(9, 45);
        standup.join = QStringLiteral("https://meet.google.com/abc-defg-hij");
        day.brief.events << standup;
        window->show(day, false);
        QPointer<QQuickWindow> shown = window->window();
        QQuickItem *row = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (row = shownItem("timelineEvent")) != nullptr && row->opacity() > 0.99; }));
        QTest::qWait(600); // the entrance
        // Its Join is the green prominent button.
        QQuickItem *join = shownItem("joinButton");
        ASSERT_NE(join, nullptr);
        EXPECT_TRUE(join->property("tinted").toBool());
        const QColor green = join->property("tint").value<QColor>();
        EXPECT_TRUE(green.green() > green.red() && green.green() > green.blue()) << green.name().toStdString();
        const QPoint centre = row->mapToScene(QPointF(row->width() / 3, row->height() / 2)).toPoint();
        if (c.twice)
            QTest::mouseDClick(shown.data(), Qt::LeftButton, {}, centre);
        else
            QTest::mouseClick(shown.data(), Qt::LeftButton, {}, centre);
        QTest::qWait(400);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(shown.isNull() || !window->isOpen(), c.closes);
        openCalendar = {};
    }
}

TEST_F(MorningWindowTest, ReadingAloudWithoutSoundSaysWhyInTheCard)
{
    // The voice and its speaker outlive the window (the fixture's, gone after it).
    voice.missing = QStringLiteral("No sound output is available to read aloud.");
    speaker = std::make_unique<Speaker>(voice, QStringLiteral("en"));
    speakerUsed = speaker.get();
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    ASSERT_TRUE(card->canSpeak());
    card->toggleSpeaking();
    EXPECT_FALSE(card->speaking());
    EXPECT_EQ(card->speechProblem(), voice.missing.value());
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("speechProblem") != nullptr; }));
    EXPECT_EQ(shownItem("speechProblem")->property("text").toString(), voice.missing.value());
    // Heard to its end: the line goes.
    voice.missing.reset();
    card->toggleSpeaking();
    EXPECT_TRUE(card->speechProblem().isEmpty());
}

// A day longer than the screen: the card scrolls its sections, while Plan my day, Read it to me
// and what reading aloud reports stay whole in the first view, and no row scrolls under the close
// button. A window the desktop makes another size is filled by the card, its buttons still in view.
TEST_F(MorningWindowTest, TheActionsStayInTheFirstViewOfALongDayAtAnySize)
{
    voice.missing = QStringLiteral("No sound output is available to read aloud.");
    speaker = std::make_unique<Speaker>(voice, QStringLiteral("en"));
    speakerUsed = speaker.get();
    MorningBrief day = dayWithTodos();
    for (int i = 0; i < 14; ++i)
        day.brief.reminders << brief::Reminder{QStringLiteral("todo-more-%1").arg(i), QStringLiteral("Another thing to do %1").arg(i),
                                               std::nullopt, {}, {}};
    for (int h = 9; h < 17; ++h) {
        brief::Event e;
        e.uid = QStringLiteral("e%1").arg(h);
        e.id = e.uid;
        e.title = QStringLiteral("Meeting at %1").arg(h);
        e.start = at(h, 0);
        e.end = at(h, 45);
        day.brief.events << e;
    }
    window->show(day, false);
    QQuickWindow *shown = window->window();
    ASSERT_TRUE(shown);
    MorningModel *card = window->card();
    ASSERT_TRUE(card->canPlan());
    ASSERT_TRUE(card->canSpeak());
    card->toggleSpeaking();
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("speechProblem") != nullptr && shownItem("readButton") != nullptr; }));
    QTest::qWait(600); // the entrance and the card's growth
    auto whole = [&](const char *name) {
        QQuickItem *item = shownItem(name);
        if (!item)
            return std::string(name) + " not shown";
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QQuickItem *glass = shownItem("morningCard");
        const QRectF cardAt = glass->mapRectToScene(QRectF(0, 0, glass->width(), glass->height()));
        const QRectF view = QRectF(QPointF(0, 0), QSizeF(shown->size())).intersected(cardAt).adjusted(-0.5, -0.5, 0.5, 0.5);
        if (!view.contains(at))
            return std::string(name) + " at " + std::to_string(at.top()) + "–" + std::to_string(at.bottom()) + " outside the view to "
                   + std::to_string(view.bottom());
        return std::string();
    };
    const auto check = [&] {
        for (const char *name : {"planButton", "readButton", "speechProblem"})
            EXPECT_EQ(whole(name), std::string());
        QQuickItem *scroll = shownItem("morningScroll");
        ASSERT_NE(scroll, nullptr) << "the sections scroll";
        EXPECT_GT(scroll->property("contentHeight").toDouble(), scroll->height()) << "a day longer than the card";
        // The close button lies beside the scrolled part, never over it.
        QQuickItem *close = shownItem("closeButton");
        ASSERT_NE(close, nullptr);
        const QRectF closeAt = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
        const QRectF scrolled = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
        EXPECT_FALSE(closeAt.intersects(scrolled)) << "rows scroll under the close button";
    };
    {
        SCOPED_TRACE("as placed");
        check();
    }
    for (const QSize size : {QSize(1280, 800), QSize(700, 520)}) {
        SCOPED_TRACE("made " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        shown->resize(size);
        ASSERT_TRUE(test::waitUntil([&] { return shown->size() == size; }));
        QTest::qWait(400);
        QQuickItem *glass = shownItem("morningCard");
        EXPECT_TRUE(test::waitUntil([&] { return glass->width() == size.width() && glass->height() == size.height(); }))
            << "the card fills the window: " << glass->width() << "x" << glass->height();
        check();
    }
}

// The action row in its morning and evening forms: each button's words, symbol and help, and
// the Esc hint only on a card that can be closed.
TEST_F(MorningWindowTest, TheActionRowNamesEachButtonAndItsHelpInTheMorningAndTheEvening)
{
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, [this] {
        MorningServices s = services();
        s.windDown = []() -> QCoro::Task<MorningServices::WindDownResult> { co_return MorningServices::WindDownResult{}; };
        return s;
    });
    MorningBrief evening = dayWithTodos();
    evening.brief.greeting = QStringLiteral("Good evening");
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, QStringLiteral("your 8:15 meeting"), {}};
    const QString windDownHelp =
        QStringLiteral("Dark mode on, the volume down, the music paused — one Undo puts it back");

    struct Row {
        const char *name;
        bool evening;
        bool planOpen;
        bool closable;
        const char *button;
        QString text;
        QString symbol;
        QString help; // empty: the button has none
        const char *absent;
    };
    // The first button is the row's prominent one; reading aloud stays plain.
    const Row rows[] = {
        {"morning", false, false, true, "planButton", QStringLiteral("Plan my day"), QStringLiteral("calendar.badge.clock"),
         {}, "windDownButton"},
        {"morning, the plan open", false, true, true, "planButton", QStringLiteral("Hide plan"), QStringLiteral("chevron.up"),
         {}, "windDownButton"},
        {"evening", true, false, true, "windDownButton", QStringLiteral("Wind down"), QStringLiteral("moon.stars.fill"),
         windDownHelp, "planButton"},
        {"evening, not closable", true, false, false, "windDownButton", QStringLiteral("Wind down"),
         QStringLiteral("moon.stars.fill"), windDownHelp, "planButton"},
        {"morning, not closable", false, false, false, "planButton", QStringLiteral("Plan my day"),
         QStringLiteral("calendar.badge.clock"), {}, "windDownButton"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window->show(row.evening ? evening : dayWithTodos(), false);
        MorningModel *card = window->card();
        ASSERT_TRUE(card);
        QObject *view = test::find(window->window(), QStringLiteral("morningView"));
        ASSERT_TRUE(view);
        view->setProperty("closable", row.closable);
        if (row.planOpen)
            card->togglePlan();
        ASSERT_TRUE(test::waitUntil([&] { return visible(row.button); }));
        QObject *button = test::find(window->window(), QString::fromLatin1(row.button));
        EXPECT_EQ(button->property("text").toString(), row.text);
        EXPECT_EQ(button->property("symbol").toString(), row.symbol);
        QObject *tip = test::findIn(button, QStringLiteral("windDownTip"));
        EXPECT_EQ(tip ? tip->property("text").toString() : QString(), row.help);
        EXPECT_TRUE(button->property("prominent").toBool());
        // The plan in the app's violet, Wind down in indigo.
        const bool windDown = QByteArray(row.button) == "windDownButton";
        EXPECT_EQ(button->property("tinted").toBool(), windDown);
        if (windDown)
            EXPECT_EQ(button->property("tint").value<QColor>(), QColor(QStringLiteral("#6366F1")));
        EXPECT_FALSE(test::find(window->window(), QStringLiteral("readButton"))->property("prominent").toBool());
        EXPECT_FALSE(visible(row.absent));
        EXPECT_EQ(visible("escHint"), row.closable);
        EXPECT_EQ(visible("closeButton"), row.closable);
    }
}

TEST_F(MorningWindowTest, TheWindowsEngineReachesNoNetwork)
{
    QQmlEngine plain;
    EXPECT_GT(test::connectionsHeard(plain), 0) << "the probe hears an engine that isn't guarded";
    window->show(dayWithTodos(), false);
    QQmlEngine *engine = qmlEngine(window->window());
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine->networkAccessManagerFactory(), nullptr);
    EXPECT_EQ(test::connectionsHeard(*engine), 0);
}

TEST_F(MorningWindowTest, EscAndTheCloseButtonFadeOutAndASecondOpeningReplacesTheFirst)
{
    window->show(dayWithTodos(), false);
    QPointer<QQuickWindow> first = window->window();
    ASSERT_TRUE(first);
    window->show(dayWithTodos(), false);
    QPointer<QQuickWindow> second = window->window();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first) << "the old one fades for 0.2 s";
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull(); }, std::chrono::milliseconds(2000)));
    second->requestActivate();
    QTest::keyClick(second.data(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !window->isOpen(); }, std::chrono::milliseconds(1000)));
    ASSERT_TRUE(test::waitUntil([&] { return second.isNull(); }, std::chrono::milliseconds(2000)));
    // The close button does the same.
    window->show(dayWithTodos(), false);
    QPointer<QQuickWindow> third = window->window();
    auto *button = qobject_cast<QQuickItem *>(test::find(third, QStringLiteral("closeButton")));
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return third.isNull(); }, std::chrono::milliseconds(2000)));
    // Closing with nothing open does nothing.
    window->close();
    EXPECT_FALSE(window->isOpen());
}

TEST_F(MorningWindowTest, ThePlanIsWrittenOnceAndAReopenedPlanSkipsWhatIsIn)
{
    now = at(9, 0);
    window->show(dayWithTodos(), true);
    MorningModel *card = window->card();
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return card->planOpen(); }, std::chrono::milliseconds(3000)))
        << "the plan opens by itself when asked";
    ASSERT_FALSE(card->planBlocks().isEmpty()) << card->planEmpty().toStdString();
    const qsizetype blocks = card->planBlocks().size();
    card->addPlan();
    card->addPlan(); // a second press adds nothing
    ASSERT_TRUE(card->planAdded()) << card->planProblem().toStdString();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ics")});
    EXPECT_EQ(files.size(), blocks);
    // The card's own day shows what it wrote: the timeline's events and the count.
    const auto events = [&] {
        return std::ranges::count_if(card->timeline(), [](const QVariant &r) { return r.toMap().value("kind") == "event"; });
    };
    EXPECT_EQ(events(), blocks);
    EXPECT_TRUE(card->chips().first().toMap().value("text").toString().startsWith(QString::number(blocks) + u' '));
    card->undoPlan();
    ASSERT_TRUE(test::waitUntil([&] { return !card->planBusy(); }));
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(card->chips().first().toMap().value("text").toString(), QStringLiteral("No meetings"));
    card->addPlan();
    ASSERT_TRUE(card->planAdded());

    // The same brief with those events read back: the reopened plan has nothing left to add.
    MorningBrief again = dayWithTodos();
    const brief::Events read = brief::readEvents(VdirCalendar({folder}, QTimeZone::systemTimeZone()), true,
                                                 at(0, 0), at(23, 59));
    again.brief.events = read.events;
    ASSERT_EQ(again.brief.events.size(), blocks);
    window->show(again, true);
    MorningModel *reopened = window->card();
    ASSERT_TRUE(test::waitUntil([&] { return reopened->planOpen(); }, std::chrono::milliseconds(3000)));
    EXPECT_TRUE(reopened->planBlocks().isEmpty());
    EXPECT_EQ(reopened->planEmpty(), "Your plan is already in today's calendar.");
}

TEST_F(MorningWindowTest, ThePlanSaysWhatItTakesLeavesItemsOutAndLogsWhatItWrote)
{
    now = at(9, 0);
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    card->togglePlan();
    ASSERT_EQ(card->planBlocks().size(), 2) << card->planEmpty().toStdString();
    const auto minutes = [&] {
        qint64 taken = 0;
        for (const QVariant &b : card->planBlocks())
            taken += b.toMap().value("why").toString().section(u' ', -2, -2).toLongLong();
        return taken;
    };
    const qint64 both = minutes();
    ASSERT_GT(both, 0);
    const QRegularExpression summary(QStringLiteral("^Takes (.+) of your (.+) free \u2014 the rest stays free\\.$"));
    const QRegularExpressionMatch before = summary.match(card->planSummary());
    ASSERT_TRUE(before.hasMatch()) << card->planSummary().toStdString();
    EXPECT_EQ(before.captured(1), health::hoursText(double(both) / 60.0));
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planSummary") != nullptr; }));
    EXPECT_EQ(shownItem("planSummary")->property("text").toString(), card->planSummary());
    EXPECT_TRUE(visible("planNothingChanges"));
    EXPECT_TRUE(std::ranges::all_of(card->planBlocks(), [](const QVariant &b) {
        return b.toMap().value("why").toString().endsWith(QStringLiteral(" min"));
    }));

    // Leaving the first out: one row, a smaller total, the same free time.
    const QVariantMap first = card->planBlocks().first().toMap();
    card->leaveOut(first.value("key").toString());
    ASSERT_EQ(card->planBlocks().size(), 1);
    const QRegularExpressionMatch after = summary.match(card->planSummary());
    ASSERT_TRUE(after.hasMatch()) << card->planSummary().toStdString();
    EXPECT_EQ(after.captured(1), health::hoursText(double(minutes()) / 60.0));
    EXPECT_LT(minutes(), both);
    EXPECT_EQ(after.captured(2), before.captured(2));

    // Added: logged once with its count and times, and nothing more can be left out.
    card->addPlan();
    ASSERT_TRUE(card->planAdded()) << card->planProblem().toStdString();
    ASSERT_EQ(activity.entries.size(), 1);
    const ActivityEntry &logged = activity.entries.first();
    EXPECT_EQ(logged.tool, QStringLiteral("plan_my_day"));
    EXPECT_EQ(logged.origin, QStringLiteral("Daily Brief"));
    EXPECT_EQ(logged.title, QStringLiteral("Planned 1 thing in today's calendar"));
    EXPECT_TRUE(logged.detail.endsWith(card->planBlocks().first().toMap().value("title").toString())) << logged.detail.toStdString();
    EXPECT_FALSE(visible("planNothingChanges"));
    card->leaveOut(card->planBlocks().first().toMap().value("key").toString());
    EXPECT_EQ(card->planBlocks().size(), 1);
    card->undoPlan();
    ASSERT_TRUE(test::waitUntil([&] { return !card->planBusy(); }));

    // The last one left out: the note of an empty plan, with no add.
    card->leaveOut(card->planBlocks().first().toMap().value("key").toString());
    EXPECT_TRUE(card->planBlocks().isEmpty());
    EXPECT_EQ(card->planEmpty(), QStringLiteral("Nothing fits today \u2014 your calendar is full."));
    EXPECT_TRUE(card->planSummary().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planEmptySymbol") != nullptr; }));
    EXPECT_EQ(shownItem("planEmptySymbol")->property("name").toString(), QStringLiteral("sun.max.fill"));
    EXPECT_FALSE(visible("addPlanButton"));
}

TEST_F(MorningWindowTest, ThePlansRowsComeInOneByOneAndAnAddedPlanSaysItIsInYourCalendar)
{
    now = at(9, 0);
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    QElapsedTimer opened;
    opened.start();
    card->togglePlan();
    ASSERT_EQ(card->planBlocks().size(), 2) << card->planEmpty().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return count("planRow") == 2; }));
    QList<QQuickItem *> rows;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("planRow") && item->isVisible())
            rows << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->window()->contentItem());
    ASSERT_EQ(rows.size(), 2);
    // Before its turn a row holds its place unseen, 8 points low and blurred.
    const qint64 early = opened.elapsed();
    if (early < 100) {
        for (QQuickItem *row : rows) {
            EXPECT_FALSE(row->property("shown").toBool()) << "at " << early << " ms";
            EXPECT_EQ(row->opacity(), 0.0);
            EXPECT_EQ(row->property("blur").toReal(), 4.0);
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return rows[0]->property("shown").toBool(); }));
    const qint64 first = opened.elapsed();
    ASSERT_TRUE(test::waitUntil([&] { return rows[1]->property("shown").toBool(); }));
    const qint64 second = opened.elapsed();
    EXPECT_GE(first, 110);
    EXPECT_GE(second - first, 60);
    ASSERT_TRUE(test::waitUntil([&] { return rows[1]->opacity() == 1.0 && rows[1]->property("blur").toReal() == 0.0; }));

    // A row's bar: an outline while proposed, the accent's gradient once in the calendar.
    const auto child = [](QQuickItem *in, const char *name) { return in->findChild<QQuickItem *>(QLatin1String(name)); };
    QQuickItem *fill = child(rows[0], "planBarFill");
    QQuickItem *outline = child(rows[0], "planBarOutline");
    ASSERT_TRUE(fill && outline);
    EXPECT_EQ(fill->opacity(), 0.0);
    EXPECT_EQ(outline->opacity(), 1.0);
    ASSERT_NE(fill->property("gradient").value<QJSValue>().toQObject(), nullptr) << "a gradient, not a flat fill";

    // Added: the add button gives way to the green "In your calendar" and Undo.
    EXPECT_FALSE(visible("planInCalendar"));
    card->addPlan();
    ASSERT_TRUE(card->planAdded()) << card->planProblem().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planInCalendarText") != nullptr; }));
    EXPECT_EQ(shownItem("planInCalendarText")->property("text").toString(), QStringLiteral("In your calendar"));
    EXPECT_EQ(shownItem("planInCalendarSymbol")->property("name").toString(), QStringLiteral("checkmark.circle.fill"));
    const QColor green = shownItem("planInCalendarText")->property("color").value<QColor>();
    EXPECT_GT(green.green(), green.red());
    EXPECT_GT(green.green(), green.blue());
    EXPECT_FALSE(visible("addPlanButton"));
    EXPECT_TRUE(visible("undoPlanButton"));
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planInCalendar")->opacity() == 1.0; }));
    ASSERT_TRUE(test::waitUntil([&] { return fill->opacity() == 1.0 && outline->opacity() == 0.0; }));
    card->undoPlan();
    ASSERT_TRUE(test::waitUntil([&] { return !card->planBusy() && !card->planAdded(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !visible("planInCalendar"); }));
    EXPECT_TRUE(visible("addPlanButton"));
    EXPECT_FALSE(visible("undoPlanButton"));
    // Left out: the row shrinks from its top and fades before it leaves; the rest show at once.
    rows.clear();
    walk(window->window()->contentItem());
    ASSERT_EQ(rows.size(), 2);
    QPointer<QQuickItem> leaving = rows[0];
    QQuickItem *leaveOut = child(leaving, "leaveOutButton");
    ASSERT_TRUE(leaveOut);
    QMetaObject::invokeMethod(leaveOut, "clicked");
    EXPECT_EQ(card->planBlocks().size(), 2) << "the row fades before the plan loses it";
    EXPECT_EQ(leaving->transformOrigin(), QQuickItem::Top);
    ASSERT_TRUE(test::waitUntil([&] { return leaving && (leaving->scale() < 0.99 && leaving->opacity() < 0.9); }));
    ASSERT_TRUE(test::waitUntil([&] { return card->planBlocks().size() == 1; }));
    rows.clear();
    ASSERT_TRUE(test::waitUntil([&] {
        rows.clear();
        walk(window->window()->contentItem());
        return rows.size() == 1;
    }));
    EXPECT_TRUE(rows[0]->property("shown").toBool());
    EXPECT_EQ(rows[0]->opacity(), 1.0);
}

TEST_F(MorningWindowTest, AFailedPlanWriteSaysWhyAndLeavesNothing)
{
    now = at(9, 0);
    folder = vdir.path() + QStringLiteral("/missing/nested");
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    card->togglePlan();
    ASSERT_FALSE(card->planBlocks().isEmpty());
    card->addPlan();
    EXPECT_FALSE(card->planAdded());
    EXPECT_FALSE(card->planProblem().isEmpty());
    EXPECT_TRUE(QDir(vdir.path()).entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty());
    // Said in orange under the action row, with its warning sign.
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("planProblem") != nullptr; }));
    EXPECT_EQ(shownItem("planProblem")->property("text").toString(), card->planProblem());
    ASSERT_NE(shownItem("planProblemSymbol"), nullptr);
    EXPECT_EQ(shownItem("planProblemSymbol")->property("name").toString(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(visible("addPlanButton")) << "the add can be tried again";
}

// The second block can't be written and the first can't be taken out again: the first keeps its
// Undo, the problem is shown, nothing is logged as planned and another press adds nothing.
TEST_F(MorningWindowTest, APartWayFailureShowsTheProblemAndLogsNothing)
{
    now = at(9, 0);
    int writes = 0;
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, [&] {
        MorningServices s = services();
        s.write = [&](const QString &folder, const NewEvent &, const QTimeZone &) -> std::expected<QString, QString> {
            if (++writes > 1)
                return std::unexpected(QStringLiteral("the disk is full"));
            // A folder at the event's name: it can't be removed as a file.
            QDir().mkpath(QDir(folder).filePath(QStringLiteral("stuck.ics/inside")));
            return QStringLiteral("stuck");
        };
        return s;
    });
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    card->togglePlan();
    ASSERT_GE(card->planBlocks().size(), 2);
    card->addPlan();
    EXPECT_TRUE(card->planAdded()) << "what stayed keeps its Undo";
    EXPECT_TRUE(card->planProblem().contains(QStringLiteral("stayed in the calendar; Undo takes it out")))
        << card->planProblem().toStdString();
    EXPECT_TRUE(activity.entries.isEmpty()) << "the plan wasn't added";
    ASSERT_EQ(journal.entries().size(), 1);
    card->addPlan();
    EXPECT_EQ(writes, 2) << "nothing written twice";
}

TEST_F(MorningWindowTest, ATickedToDoLeavesWithItsUndoAndAFailureKeepsIt)
{
    QStringList completed;
    bool reopenFails = false;
    complete = [&](const brief::Reminder &r) -> std::expected<Undoable, QString> {
        if (r.id == QLatin1String("todo-2"))
            return std::unexpected(QStringLiteral("the task list can't be written"));
        completed << r.id;
        Undoable undo;
        undo.run = [&, id = r.id]() -> std::expected<void, QString> {
            if (reopenFails)
                return std::unexpected(QStringLiteral("gone"));
            completed.removeAll(id);
            return {};
        };
        return undo;
    };
    window->show(dayWithTodos(), false);
    MorningModel *card = window->card();
    card->tick(QStringLiteral("todo-2"));
    EXPECT_EQ(card->reminders().size(), 2) << "a failed tick keeps its row";
    EXPECT_EQ(card->todoProblem(), "Couldn't mark “Call the bank” done: the task list can't be written");
    card->tick(QStringLiteral("todo-1"));
    EXPECT_EQ(card->reminders().size(), 1);
    EXPECT_TRUE(card->todoProblem().isEmpty());
    auto *bar = qobject_cast<UndoBarModel *>(card->undoBar());
    ASSERT_TRUE(bar && bar->shown());
    EXPECT_EQ(bar->title(), "Write the <b>report</b> — done");
    // A failed reopen leaves the row out and says so; then it goes back.
    reopenFails = true;
    bar->undo();
    EXPECT_EQ(card->reminders().size(), 1);
    EXPECT_EQ(bar->error(), "gone");
    reopenFails = false;
    bar->undo();
    EXPECT_EQ(card->reminders().size(), 2);
    EXPECT_TRUE(completed.isEmpty());
}

TEST_F(MorningWindowTest, TheCardFollowsLightAndDark)
{
    MorningBrief day = dayWithTodos();
    auto shot = [&](bool dark) {
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark : AppearanceSettings::ColorScheme::PreferLight);
        window->show(day, false);
        QQuickWindow *shown = window->window();
        EXPECT_TRUE(test::waitUntil([&] { return shown->isExposed(); }));
        QTest::qWait(900); // past the entrance
        QImage image = shown->grabWindow();
        image.save(QDir::currentPath() + (dark ? QStringLiteral("/morning-dark.png") : QStringLiteral("/morning-light.png")));
        return image;
    };
    const QImage dark = shot(true);
    const QImage light = shot(false);
    ASSERT_FALSE(dark.isNull());
    ASSERT_FALSE(light.isNull());
    const QColor darkFill = dark.pixelColor(dark.width() / 2, dark.height() - 8);
    const QColor lightFill = light.pixelColor(light.width() / 2, light.height() - 8);
    EXPECT_LT(darkFill.lightness(), 100) << darkFill.name().toStdString();
    EXPECT_GT(lightFill.lightness(), 155) << lightFill.name().toStdString();
}

TEST_F(MorningWindowTest, TheEndOfDayPanelShowsOnlyAnEveningBrief)
{
    EndOfDayWindow endOfDay([](QQmlEngine &engine) { prepareMorningViews(engine); }, [this] { return services(); });
    EXPECT_FALSE(endOfDay.show(dayWithTodos()));
    MorningBrief evening = dayWithTodos();
    evening.brief.greeting = QStringLiteral("Good evening");
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, QStringLiteral("your 8:15 meeting"), {}};
    ASSERT_TRUE(endOfDay.show(evening));
    MorningWindow &panel = endOfDay.panel();
    ASSERT_TRUE(panel.window());
    EXPECT_EQ(panel.panelRect().width(), std::min(kWidePanel, QGuiApplication::primaryScreen()->availableGeometry().width()));
    window.reset();
    auto visibleIn = [&](const char *name) {
        auto *item = qobject_cast<QQuickItem *>(test::find(panel.window(), QString::fromLatin1(name)));
        return item && item->isVisible();
    };
    ASSERT_TRUE(test::waitUntil([&] { return visibleIn("tonightSection"); }));
    EXPECT_TRUE(visibleIn("sideColumn"));
    EXPECT_FALSE(visibleIn("planButton")) << "no plan in the evening";
    ASSERT_TRUE(endOfDay.panel().card());
    EXPECT_EQ(endOfDay.panel().card()->timelineEmpty(), QStringLiteral("Nothing on tomorrow's calendar yet."));
    // Calendars that couldn't be read don't make an empty tomorrow.
    evening.brief.calendarBlocked = true;
    ASSERT_TRUE(endOfDay.show(evening));
    ASSERT_TRUE(endOfDay.panel().card());
    EXPECT_EQ(endOfDay.panel().card()->timelineEmpty(), QStringLiteral("Your calendars can't be read."));
}

// The evening's Tonight card: the bedtime, "in bed" and how long until when, the reason as a
// sentence, and the late-screen finding under a lightbulb only when there is one.
TEST_F(MorningWindowTest, TonightSaysWhenToSleepHowLongWhyAndWhatWasNoticed)
{
    EndOfDayWindow endOfDay([](QQmlEngine &engine) { prepareMorningViews(engine); }, [this] { return services(); });
    window.reset();
    struct Case {
        const char *name;
        double hours;
        std::optional<QString> insight;
        QString sleep;
    } cases[] = {
        {"whole hours, no finding", 8, std::nullopt, QStringLiteral("for 8 h, up at 07:00")},
        {"quarter hours and a finding", 7.25, QStringLiteral("On nights you're off the computer by 23:00, your recovery averages 70% — 55% when you stay on later."),
         QStringLiteral("for 7.25 h, up at 07:00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MorningBrief evening = dayWithTodos();
        evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), c.hours, QStringLiteral("your 8:15 meeting"), c.insight};
        ASSERT_TRUE(endOfDay.show(evening));
        QQuickWindow *shown = endOfDay.panel().window();
        ASSERT_TRUE(shown);
        const auto item = [&](const char *name) { return qobject_cast<QQuickItem *>(test::find(shown, QString::fromLatin1(name))); };
        ASSERT_TRUE(test::waitUntil([&] { return item("tonightSection") && item("tonightSection")->isVisible(); }));
        const auto text = [&](const char *name) { return item(name) ? item(name)->property("text").toString() : QString(); };
        EXPECT_EQ(text("tonightBed"), QStringLiteral("23:00"));
        EXPECT_EQ(text("tonightSleep"), c.sleep);
        EXPECT_EQ(text("tonightReason"), QStringLiteral("For your 8:15 meeting."));
        EXPECT_EQ(item("tonightInsight") && item("tonightInsight")->isVisible(), c.insight.has_value());
        if (c.insight)
            EXPECT_EQ(text("tonightInsightText"), *c.insight);
    }
}

// The end-of-day panel lists the entry warnings of its trips; "Done" puts one aside in the handled
// list on disk, so the next evening doesn't warn again, and Undo brings it back. The morning
// window lists none.
TEST_F(MorningWindowTest, TheEveningPutsATravelWarningAsideUntilUndone)
{
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    VisaCheck::Stores stores(store.path());
    const auto keysOnDisk = [&] { return VisaCheck::Stores(store.path()).handled.value(); };
    Trip trip;
    trip.number = QStringLiteral("LH 400");
    trip.from = {QStringLiteral("FRA"), QStringLiteral("Frankfurt")};
    trip.to = {QStringLiteral("JFK"), QStringLiteral("New York")};
    trip.departs = now.addDays(5);
    VisaCheck::EntryFlag flag;
    flag.name = QStringLiteral("ESTA");
    flag.headline = QStringLiteral("ESTA needed for the United States");
    flag.handledKey = trip.id() + QStringLiteral("|US");
    // As the visa check answers: no warning for a trip whose key is handled.
    const auto withFlags = [&] {
        MorningServices s = services();
        s.handled = &stores.handled;
        s.entryFlags = [&](QList<Trip> trips, QDateTime) {
            QHash<QString, VisaCheck::EntryFlag> flags;
            for (const Trip &t : trips)
                if (t.id() == trip.id() && !stores.handled.value().contains(flag.handledKey))
                    flags.insert(t.id(), flag);
            return flags;
        };
        return s;
    };
    MorningBrief evening = dayWithTodos();
    evening.trips = {trip};
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, {}, {}};

    // In the morning: no travel papers.
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withFlags);
    MorningBrief morningDay = evening;
    morningDay.brief.evening.reset();
    window->show(morningDay, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("todoSection"); }));
    EXPECT_FALSE(visible("entrySection"));
    EXPECT_TRUE(window->card()->entries().isEmpty());

    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withFlags);
    window->show(evening, false);
    MorningModel *card = window->card();
    ASSERT_TRUE(test::waitUntil([&] { return visible("entrySection") && count("entryRow") == 1; }));
    EXPECT_EQ(shownItem("entryTitle")->property("text").toString(), QStringLiteral("ESTA for New York"));
    QQuickItem *done = shownItem("entryButton_done");
    ASSERT_TRUE(done);
    EXPECT_TRUE(shownItem("entryButton_notNeeded"));
    QMetaObject::invokeMethod(done, "clicked");
    EXPECT_EQ(keysOnDisk(), QStringList{flag.handledKey});
    ASSERT_TRUE(test::waitUntil([&] { return count("entryRow") == 0 && !visible("entrySection"); }));
    auto *bar = qobject_cast<UndoBarModel *>(card->undoBar());
    ASSERT_TRUE(bar && bar->shown());
    EXPECT_EQ(bar->title(), QStringLiteral("ESTA for New York — done"));
    bar->undo();
    EXPECT_TRUE(keysOnDisk().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return count("entryRow") == 1; }));

    // Put aside again: the next evening's panel warns no more.
    card->settleEntry(card->entries().first().toMap().value("key").toString(), QStringLiteral("notNeeded"));
    EXPECT_EQ(bar->title(), QStringLiteral("ESTA for New York — not needed"));
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withFlags);
    window->show(evening, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("tonightSection"); }));
    EXPECT_FALSE(visible("entrySection"));
    EXPECT_TRUE(window->card()->entries().isEmpty());

    // An evening with nothing left to do has no to-do section, and so none of its undo bar: the
    // travel papers stay while their own bar shows, and its Undo brings the warning back.
    stores.handled.modify([](QStringList &keys) { keys.clear(); });
    ASSERT_TRUE(stores.handled.save());
    MorningBrief bare = evening;
    bare.brief.reminders.clear();
    bare.brief.promises.clear();
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withFlags);
    window->show(bare, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("entrySection") && count("entryRow") == 1; }));
    EXPECT_FALSE(visible("todoSection"));
    QMetaObject::invokeMethod(shownItem("entryButton_done"), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return count("entryRow") == 0; }));
    QQuickItem *undo = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (undo = shownItem("undoBarButton")) != nullptr; }))
        << "the warning put aside can't be brought back: no undo bar on screen";
    EXPECT_TRUE(visible("entrySection"));
    QMetaObject::invokeMethod(undo, "clicked");
    EXPECT_TRUE(keysOnDisk().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return count("entryRow") == 1; }));
}

} // namespace

// The side column's sections in their order and with the stage each comes in at: the morning's
// movement before work and food, the evening's last, after the day's food.
TEST_F(MorningWindowTest, TheSideColumnKeepsItsOrderAndStagesInTheMorningAndTheEvening)
{
    MorningBrief morning = dayWithTodos();
    morning.readiness = health::Readiness{};
    morning.readiness->tier = health::Readiness::Tier::Push;
    morning.readiness->score = 70;
    morning.steps = 4200;
    day::DayStats stats;
    stats.active = 3 * 3600;
    stats.focus = 3600;
    morning.work = stats;
    morning.food = FoodPart{QStringLiteral("Yesterday"), {}, 2, {}, false};
    MorningBrief evening = morning;
    evening.readiness.reset();
    evening.brief.greeting = QStringLiteral("Good evening");
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, QStringLiteral("your 8:15 meeting"), {}};
    evening.food->label = QStringLiteral("Today");

    struct Case {
        const char *name;
        const MorningBrief &day;
        QStringList sections; // "title@stage", top to bottom
    };
    const Case cases[] = {
        {"morning", morning,
         {"Last night@3", "Movement today@4", "Work & focus@5", "Food yesterday@5"}},
        {"evening", evening, {"Tonight@3", "Your day@4", "Food today@4", "Movement today@5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->show(c.day, false);
        ASSERT_TRUE(test::waitUntil([&] { return visible("sideColumn"); }));
        auto *column = qobject_cast<QQuickItem *>(test::find(window->window(), QStringLiteral("sideColumn")));
        ASSERT_TRUE(column);
        QStringList shown;
        for (QQuickItem *item : column->childItems())
            if (item->isVisible() && item->property("stage").isValid())
                shown << item->property("title").toString() + u'@' + QString::number(item->property("stage").toInt());
        EXPECT_EQ(shown, c.sections) << shown.join(u'|').toStdString();
    }
}

// The figure tiles of the side column are one kind: the tint at 9 % (last night's stats at 8 %)
// and a note line under the value, blank where there is no note, so a row's tiles stay as tall
// as each other.
TEST_F(MorningWindowTest, TheFigureTilesAreOneKind)
{
    MorningBrief day = dayWithTodos();
    day.readiness = health::Readiness{};
    day.readiness->tier = health::Readiness::Tier::Push;
    day.readiness->score = 70;
    day.readiness->hrv = 54.5;
    day.steps = 4200;
    day.strain = 8.4;
    day::DayStats stats;
    stats.active = 3 * 3600;
    day.work = stats;
    day.food = FoodPart{QStringLiteral("Yesterday"), {}, 2, {}, false};
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("foodSection") && visible("movementTodaySection"); }));
    struct Case {
        const char *tile;
        double fill;
    };
    const Case cases[] = {{"foodTile", 0.09}, {"workTile", 0.09}, {"moveTile", 0.09}, {"readinessStat", 0.08}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        QList<QQuickItem *> tiles;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String(c.tile) && item->isVisible())
                tiles << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->window()->contentItem());
        ASSERT_FALSE(tiles.isEmpty());
        for (QQuickItem *tile : std::as_const(tiles)) {
            EXPECT_NEAR(tile->property("color").value<QColor>().alphaF(), c.fill, 0.005);
            EXPECT_DOUBLE_EQ(tile->height(), tiles.first()->height()) << "a row's tiles are as tall as each other";
        }
    }
}

// The health note: its symbol on a 32-point tile of its tint at 15 %, the title and the detail
// beside it, under "Noticed" in the morning and "Tomorrow" in the evening.
TEST_F(MorningWindowTest, TheHealthNoteSitsOnItsTintedTile)
{
    MorningBrief morning = dayWithTodos();
    morning.brief.health = brief::HealthNote{QStringLiteral("Resting heart rate is up"), QStringLiteral("6 above your usual."),
                                             QStringLiteral("heart.fill"), QStringLiteral("#EF4444")};
    MorningBrief evening = morning;
    evening.brief.greeting = QStringLiteral("Good evening");
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, QStringLiteral("your 8:15 meeting"), {}};
    struct Case {
        const char *name;
        const MorningBrief &day;
        QString title;
    };
    const Case cases[] = {{"morning", morning, QStringLiteral("Noticed")}, {"evening", evening, QStringLiteral("Tomorrow")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->show(c.day, false);
        ASSERT_TRUE(test::waitUntil([&] { return visible("healthSection"); }));
        EXPECT_EQ(test::find(window->window(), QStringLiteral("healthSection"))->property("title").toString(), c.title);
        QQuickItem *tile = shownItem("healthNoteTile");
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->width(), 32);
        EXPECT_EQ(tile->height(), 32);
        const QColor fill = tile->property("color").value<QColor>();
        EXPECT_EQ(fill.rgb(), QColor(QStringLiteral("#EF4444")).rgb());
        EXPECT_NEAR(fill.alphaF(), 0.15, 0.01);
        EXPECT_EQ(shownItem("healthNoteTitle")->property("text").toString(), QStringLiteral("Resting heart rate is up"));
    }
}

// A day without events but with a note: the note stands in for the calendar, in the faint
// medium line of the card's notes.
TEST_F(MorningWindowTest, ANoteWithoutEventsTakesTheDaysPlace)
{
    MorningBrief day = dayWithTodos();
    day.brief.notes = {QStringLiteral("Your calendars are quiet <b>today</b>.")};
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("note") != nullptr; }));
    EXPECT_FALSE(visible("daySection"));
    QQuickItem *note = shownItem("note");
    EXPECT_EQ(note->property("text").toString(), QStringLiteral("Your calendars are quiet <b>today</b>."));
    EXPECT_NEAR(note->property("color").value<QColor>().alphaF(), 0.58, 0.01);
    EXPECT_EQ(note->property("font").value<QFont>().weight(), QFont::Medium);
}

// Long outside texts are cut with "…" on one line, each with its whole text in a tooltip: the
// day's events and places, the to-dos, the plan's rows, the mail lines, the day's sessions and
// the projects of the day's work.
TEST_F(MorningWindowTest, EveryTextCutShortHoldsItsWholeTextInATooltip)
{
    now = at(9, 0);
    const QString longWords = QStringLiteral("A title far too long for the card it is shown in, with words and more words and "
                                             "still more words until no width could hold it on one line");
    MorningBrief day = dayWithTodos();
    day.brief.reminders[0].title = longWords;
    brief::Event meeting;
    meeting.id = QStringLiteral("long");
    meeting.title = longWords;
    meeting.place = longWords;
    meeting.start = at(11, 0);
    meeting.end = at(11, 30);
    day.brief.events << meeting;
    day.mail = MailPart{3, {{longWords, longWords}}};
    brief::Event session = meeting;
    session.id = QStringLiteral("session");
    session.start = at(18, 0);
    session.end = at(18, 40);
    day.moves << session;
    day::DayStats stats;
    stats.active = 3 * 3600;
    stats.projects << day::StatItem{longWords, 3600, std::nullopt};
    day.work = stats;
    window->show(day, false);
    MorningModel *card = window->card();
    card->togglePlan();
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("timelineEvent") != nullptr && shownItem("mailLine") != nullptr; }));
    QTest::qWait(900); // the entrance and the plan's rows
    const QStringList cut = test::cutTextsWithoutTip(window->window()->contentItem());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST_F(MorningWindowTest, LastNightAndTheFoodOfTheDayBeforeShowInTheSideColumn)
{
    MorningBrief day = dayWithTodos();
    day.readiness = health::Readiness{};
    day.readiness->tier = health::Readiness::Tier::Push;
    day.readiness->score = 130;
    day.readiness->hrv = 54.5;
    day.readiness->notes = {QStringLiteral("Recovery is high."), QStringLiteral("<b>Slept</b> well.")};
    day.food = FoodPart{QStringLiteral("Yesterday"), {}, 2, {}, true};
    day.food->total.protein = 45;
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("readinessSection") && visible("foodSection"); }));
    EXPECT_TRUE(visible("sideColumn"));
    EXPECT_EQ(window->window()->width(), kWideCard);
    auto *score = test::find(window->window(), QStringLiteral("readinessScore"));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->property("text").toString(), QStringLiteral("100")) << "the ring is held to 100";
    EXPECT_EQ(count("readinessStat"), 1);
    EXPECT_EQ(count("readinessNote"), 1) << "the recovery note isn't repeated";
    EXPECT_EQ(count("foodTile"), 2) << "calories hidden: protein and meals";
    EXPECT_EQ(window->card()->food().value(QStringLiteral("title")).toString(), QStringLiteral("Food yesterday"));

    // Unknown readiness and no meals: neither section, and the card is narrow again.
    MorningBrief plain = dayWithTodos();
    plain.readiness = health::Readiness{};
    window->show(plain, false);
    ASSERT_TRUE(test::waitUntil([&] { return window->window() && window->window()->width() == kNarrowCard; }));
    EXPECT_FALSE(visible("readinessSection"));
    EXPECT_FALSE(visible("foodSection"));
}

// The food card: calories, protein and meals against the goals, and the protein still to eat
// only today, only while under seven tenths of the goal.
TEST_F(MorningWindowTest, TheFoodCardShowsThreeTilesAndTodaysProteinNudge)
{
    const QString nudge42 = QStringLiteral("42 g of protein to go \u2014 a yogurt, eggs or a shake would close it.");
    struct Case {
        const char *name;
        const char *label;
        double protein;
        bool hideCalories;
        QStringList values;
        QStringList notes;
        QString nudge;
    } cases[] = {
        {"today, short of protein", "Today", 78, false, {"1,840", "78 g", "3"}, {"of 2,000", "of 120 g", "carbs 211 \u00B7 fat 64"}, nudge42},
        {"yesterday, short of protein", "Yesterday", 78, false, {"1,840", "78 g", "3"}, {"of 2,000", "of 120 g", "carbs 211 \u00B7 fat 64"}, {}},
        {"today, at seven tenths", "Today", 84, false, {"1,840", "84 g", "3"}, {"of 2,000", "of 120 g", "carbs 211 \u00B7 fat 64"}, {}},
        {"calories hidden", "Today", 78, true, {"78 g", "3"}, {"of 120 g", "carbs 211 \u00B7 fat 64"}, nudge42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MorningBrief day = dayWithTodos();
        food::NutritionGoals goals;
        goals.calories = 2000.9;
        goals.protein = 120;
        day.food = FoodPart{QString::fromLatin1(c.label), {}, 3, goals, c.hideCalories};
        day.food->total.calories = 1839.5;
        day.food->total.protein = c.protein;
        day.food->total.carbs = 210.5;
        day.food->total.fat = 63.6;
        window->show(day, false);
        ASSERT_TRUE(test::waitUntil([&] { return visible("foodSection"); }));
        QStringList values;
        QStringList notes;
        for (const QVariant &tile : window->card()->food().value(QStringLiteral("tiles")).toList()) {
            values << tile.toMap().value(QStringLiteral("value")).toString();
            notes << tile.toMap().value(QStringLiteral("note")).toString();
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(count("foodTile"), c.values.size());
        EXPECT_EQ(visible("foodNudge"), !c.nudge.isEmpty());
        auto *shown = test::find(window->window(), QStringLiteral("foodNudge"));
        EXPECT_EQ(shown ? shown->property("text").toString() : QString(), c.nudge);
    }
}

TEST_F(MorningWindowTest, MivelSuggestsTheDaysPicksOrTheirReview)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    Outcomes outcomes(std::nullopt);
    Bill due;
    due.payee = QStringLiteral("Stadtwerke <b>Berlin</b>");
    due.due = now.addSecs(3600);
    YourDayModel yourDay({&settings, &outcomes,
                          [&](QDateTime when) { return DayInput{when, {}, {due}, {}, 0}; }, [this] { return now; }});
    yourDay.setLive(true);
    auto withYourDay = [&] {
        MorningServices s = services();
        s.yourDay = &yourDay;
        return s;
    };
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withYourDay);
    window->show(dayWithTodos(), false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("suggestsNarrowSection"); }));
    EXPECT_EQ(count("yourDayRow"), 1);
    EXPECT_FALSE(visible("yourDayReviewButton"));
    QQuickItem *title = shownItem("yourDayTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Pay Stadtwerke <b>Berlin</b>"));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));

    // In the learning period: no rows, the review's button with the days left.
    settings.remove(QStringLiteral("engine.live"));
    window->show(dayWithTodos(), false);
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("yourDayReviewButton") != nullptr; }));
    EXPECT_EQ(count("yourDayRow"), 0);
    QQuickItem *button = shownItem("yourDayReviewButton");
    EXPECT_TRUE(button->property("text").toString().contains(QStringLiteral("(14 days left)")));

    // The sample is not the user's day: no suggestions.
    window->show(sampleBrief(now, QTimeZone::systemTimeZone()), false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("daySection"); }));
    EXPECT_FALSE(visible("suggestsNarrowSection"));
}

TEST_F(MorningWindowTest, TheDaysMovementShowsUnderMivelSuggestsAndItsAddButtonBooksIt)
{
    now = QDateTime(QDate(2026, 3, 30), QTime(8, 0));
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    MorningBrief day = dayWithTodos();
    health::MovePlan plan;
    plan.activity = UserProfile::Movement::Run;
    plan.start = now.addSecs(3 * 3600);
    plan.minutes = 30;
    plan.window = UserProfile::Window::Flexible;
    plan.reason = QStringLiteral("A moderate day: steady movement helps without digging into recovery.");
    day.move.plan = plan;
    int booked = 0;
    auto withMovement = [&] {
        MorningServices s = services();
        s.coach = &settings;
        s.bookMove = [&](const health::MovePlan &p, const QString &) -> std::expected<health::Booking, QString> {
            ++booked;
            return health::addToCalendar(p, folder, QTimeZone::systemTimeZone(), QStringLiteral("11:00"), journal);
        };
        s.undo = [](QUuid) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        return s;
    };
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withMovement);
    window->show(day, false);
    // A plan makes the card wide: its movement sits in the side column.
    ASSERT_TRUE(test::waitUntil([&] { return visible("suggestsSection"); }));
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("moveTitle") != nullptr; }));
    EXPECT_EQ(shownItem("moveTitle")->property("text").toString(), QStringLiteral("Run \u00B7 30 min"));
    EXPECT_EQ(shownItem("moveReason")->property("text").toString(), plan.reason);
    EXPECT_FALSE(visible("movePlanned"));
    QQuickItem *add = shownItem("moveAdd");
    ASSERT_TRUE(add);
    QMetaObject::invokeMethod(add, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("movePlanned") != nullptr; }));
    EXPECT_EQ(booked, 1);
    EXPECT_FALSE(visible("moveAdd"));
    EXPECT_TRUE(visible("moveUndo"));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.ics")}).size(), 1);
    // The card's day shows the session at once: the timeline and the count.
    MorningModel *card = window->card();
    const auto titles = [&] {
        QStringList out;
        for (const QVariant &row : card->timeline())
            if (row.toMap().value("kind") == "event")
                out << row.toMap().value("title").toString();
        return out;
    };
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Run \u00B7 Mivel")});
    EXPECT_EQ(card->chips().first().toMap().value("text").toString(), QStringLiteral("1 event"));
    QMetaObject::invokeMethod(shownItem("moveUndo"), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return titles().isEmpty(); }));
    EXPECT_EQ(card->chips().first().toMap().value("text").toString(), QStringLiteral("No meetings"));

    // The evening form and the sample offer no movement.
    window->show(sampleBrief(now, QTimeZone::systemTimeZone()), false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("daySection"); }));
    EXPECT_FALSE(visible("moveSuggestion"));
}

TEST_F(MorningWindowTest, TheMoneySectionsShowWhatTheBriefHoldsAndTheFinderRunsOnce)
{
    MorningBrief day = dayWithTodos();
    Subscription netflix;
    netflix.name = QStringLiteral("Netflix <i>family</i>");
    netflix.amount = 13.99;
    netflix.currency = QStringLiteral("€");
    netflix.next = now.addDays(1);
    Subscription github = netflix;
    github.name = QStringLiteral("GitHub");
    github.amount = 4;
    github.currency = QStringLiteral("$");
    day.money.payments = QList<Subscription>{netflix, github};
    day.money.spent = SpentPart{QStringLiteral("Yesterday"), 47.75, QStringLiteral("€"), QStringLiteral("Transport"), 120,
                                now.date().addDays(-1)};
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = QStringLiteral("Passport");
    passport.expires = now.addDays(40);
    day.money.renewals << passport;
    ASSERT_TRUE(isWide(day)) << "payments, spending and renewals are side matter";

    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("paymentsSection"); }));
    EXPECT_TRUE(visible("renewSection"));
    EXPECT_TRUE(visible("spentSection"));
    EXPECT_FALSE(visible("spentEveningSection"));
    EXPECT_EQ(count("paymentRow"), 2);
    EXPECT_EQ(count("renewalRow"), 1);
    QObject *renew = test::find(window->window(), QStringLiteral("renew"));
    EXPECT_EQ(renew ? renew->property("text").toString() : QString(), QStringLiteral("Renew"));
    // The expiry line is what makes the row due: in the desktop's orange.
    QQuickItem *expiry = shownItem("renewalExpiry");
    ASSERT_TRUE(expiry);
    const QColor expiryColour = expiry->property("color").value<QColor>();
    EXPECT_TRUE(expiryColour == ThemeColours::orange(Appearance::Light) || expiryColour == ThemeColours::orange(Appearance::Dark))
        << expiryColour.name().toStdString();
    QObject *spentHelp = test::find(window->window(), QStringLiteral("spentHelp"));
    EXPECT_EQ(spentHelp ? spentHelp->property("text").toString() : QString(), QStringLiteral("Open Money & documents"));
    QQuickItem *total = shownItem("paymentTotalText");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->property("text").toString(), QStringLiteral("€13.99 \u00B7 $4")) << "kept per currency";
    // Outside names are drawn as plain text.
    bool plain = false;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->property("text").toString() == netflix.name)
            plain = item->property("textFormat").toInt() == 0; // Text.PlainText
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->window()->contentItem());
    EXPECT_TRUE(plain);

    // Nothing due: the section still shows, with the finder's button, disabled while it runs.
    bool release = false;
    int runs = 0;
    findSubscriptions = [&release, &runs] {
        ++runs;
        return findAfterRelease(&release);
    };
    MorningBrief empty = dayWithTodos();
    empty.money.payments = QList<Subscription>{};
    window->show(empty, false);
    ASSERT_TRUE(test::waitUntil([&] { return shownItem("findSubscriptions") != nullptr; }));
    QQuickItem *find = shownItem("findSubscriptions");
    EXPECT_EQ(count("paymentRow"), 0);
    QMetaObject::invokeMethod(find, "clicked");
    EXPECT_FALSE(find->isEnabled());
    QMetaObject::invokeMethod(find, "clicked");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownItem("findResult"), nullptr);
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return find->isEnabled(); }));
    // It says what it found and opens nothing by itself; the life page comes in front of the
    // card, which closes.
    ASSERT_NE(shownItem("findResult"), nullptr);
    EXPECT_EQ(shownItem("findResult")->property("text").toString(), QStringLiteral("Found 2 new subscriptions — on the Life page."));
    EXPECT_EQ(moneyOpened, 0);
    QMetaObject::invokeMethod(shownItem("openLifePage"), "clicked");
    EXPECT_EQ(moneyOpened, 1);
    EXPECT_TRUE(test::waitUntil([&] { return !window->isOpen(); }, std::chrono::milliseconds(1000)));

    // The evening form: spending and renewals, no payments.
    MorningBrief evening = day;
    evening.brief.evening = brief::Evening{};
    evening.money.spent->label = QStringLiteral("Today");
    window->show(evening, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("spentEveningSection"); }));
    EXPECT_FALSE(visible("spentSection"));
    EXPECT_FALSE(visible("paymentsSection"));
    EXPECT_TRUE(visible("renewSection"));
}

TEST_F(MorningWindowTest, MailWorkAndTheUnsureFindingsShowAndAnAnswerIsKept)
{
    QTemporaryDir dir;
    SignalMarks signalMarks(dir.filePath(QStringLiteral("signal-marks.json")));
    int mailOpened = 0;
    auto withMarks = [&] {
        MorningServices s = services();
        s.signalMarks = &signalMarks;
        s.openMail = [&] { ++mailOpened; };
        return s;
    };
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); }, withMarks);
    MorningBrief day = dayWithTodos();
    day.mail = MailPart{1, {{QStringLiteral("<img src=x>Invoice"), QStringLiteral("Anna <b>K</b>")}}};
    day.work = day::DayStats{};
    day.work->active = 2 * 3600;
    day.work->focus = 3600;
    day.work->projects << day::StatItem{QStringLiteral("<i>mivel</i>"), 3600, std::nullopt};
    Maybe maybe;
    maybe.kind = SignalKind::Trip;
    maybe.key = QStringLiteral("LH1234|2026-05-01");
    maybe.question = QStringLiteral("Is this your trip?");
    maybe.text = QStringLiteral("Flight to <b>Lisbon</b>");
    day.maybes << maybe;
    window->show(day, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("mailSection") && visible("workSection") && visible("unsureSection"); }));
    EXPECT_EQ(window->window()->width(), kWideCard) << "the day's work makes the card wide";

    // Mail: the count, one headline, the line as plain text; the card brings the mail client up.
    QQuickItem *line = shownItem("mailLine");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Anna <b>K</b> \u2014 <img src=x>Invoice"));
    EXPECT_EQ(line->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(shownItem("mailHeadline")->property("text").toString(), QStringLiteral("unread email"));
    QQuickItem *button = shownItem("mailButton");
    ASSERT_TRUE(button);
    QTest::qWait(900); // past the entrance
    const QPointF middle = button->mapToScene(QPointF(button->width() - 4, button->height() / 2));
    QTest::mouseClick(window->window(), Qt::LeftButton, {}, middle.toPoint());
    EXPECT_EQ(mailOpened, 1) << "the blank right of the text opens the mail client too";

    // Work & focus: three tiles, the bar and the project, its name plain.
    EXPECT_EQ(count("workTile"), 3);
    EXPECT_TRUE(shownItem("workBar"));
    QQuickItem *project = shownItem("workRowName");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->property("text").toString(), QStringLiteral("<i>mivel</i>"));
    EXPECT_EQ(project->property("textFormat").toInt(), int(Qt::PlainText));

    // The unsure trip: "Yes" keeps the answer in the marks; the row thanks, then leaves with
    // its section.
    EXPECT_EQ(count("maybeRow"), 1);
    ASSERT_EQ(window->card()->maybes().size(), 1);
    auto *row = qobject_cast<MaybeRowModel *>(window->card()->maybes().first());
    ASSERT_TRUE(row);
    row->confirm();
    const std::optional<SignalMarks::Mark> kept = signalMarks.latestMark(SignalKind::Trip, maybe.key);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->confirmed);
    ASSERT_TRUE(test::waitUntil([&] { return !visible("unsureSection"); }));
    EXPECT_TRUE(window->card()->maybes().isEmpty());

    // The evening: the day's work as "Your day" in the left column; no mail, no questions.
    MorningBrief evening = day;
    evening.brief.greeting = QStringLiteral("Good evening");
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0).addDays(1), 8, QStringLiteral("a 7:30 start"), {}};
    window->show(evening, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("workEveningSection"); }));
    EXPECT_FALSE(visible("workSection"));
    EXPECT_FALSE(visible("mailSection"));
    EXPECT_FALSE(visible("unsureSection"));

    // Without the marks store there are no questions; without unread mail no mail section.
    window = std::make_unique<MorningWindow>([](QQmlEngine &engine) { prepareMorningViews(engine); },
                                             [this] { return services(); });
    MorningBrief quiet = day;
    quiet.mail->unread = 0;
    window->show(quiet, false);
    ASSERT_TRUE(test::waitUntil([&] { return visible("workSection"); }));
    EXPECT_FALSE(visible("unsureSection"));
    EXPECT_FALSE(visible("mailSection"));
}
