// The day's suggestions on the today page, framed, over the same your-day model the morning window
// shows (a real model over a real settings store and outcome store): the live picks as rows whose
// menu answers them (Done keeps the row with its check and no button, Skip today takes it out),
// nothing at all while live without picks, the learning period's "Suggested from last night" with
// the review button that opens the morning window's review sheet; and "Plan it" on a pick the
// day plan handles, which opens the day card's plan, or the pick's own button when the page
// can't plan (no calendar access). The box sits in the needs-you card under its rows, and only
// once there is a brief.
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "day/qml/dayviews.h"
#include "day/todaymodel.h"
#include "morning/qml/morningviews.h"
#include "morning/yourday.h"
#include "proactive/outcomes.h"

#include "support/coro.h"
#include "support/finditem.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QUrl kReview(QStringLiteral("qrc:/qt/qml/Mivel/Morning/YourDayReview.qml"));

QDateTime at(int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m), kBerlin);
}

Bill bill(const char *payee, QDateTime due)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = QString::fromLatin1(payee);
    b.due = due;
    b.amount = 42.5;
    b.currency = QStringLiteral("€");
    return b;
}

QQuickItem *itemIn(QObject *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(test::findIn(root, name));
}

// Every visible item of that name under `root` (the rows a Repeater made).
QList<QQuickItem *> shownAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    if (root->objectName() == name && root->isVisible())
        out << root;
    for (QQuickItem *child : root->childItems())
        out << shownAll(child, name);
    return out;
}

void click(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

class TodayYourDay : public mivel::test::InZone
{
protected:
    TodayYourDay()
        : InZone("Europe/Berlin")
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        brief.greeting = QStringLiteral("Good morning");
        brief.date = now;
        brief::Event standup;
        standup.uid = QStringLiteral("standup");
        standup.id = brief::eventId(standup.uid, at(10));
        standup.title = QStringLiteral("Standup");
        standup.start = at(10);
        standup.end = at(10, 30);
        brief.events = {standup};
        brief::Reminder report;
        report.id = QStringLiteral("t1");
        report.title = QStringLiteral("Write the report");
        brief.reminders = {report};
        TodayLoaders loaders;
        loaders.brief = [this](QDateTime) -> QCoro::Task<brief::Brief> { co_return brief; };
        loaders.trips = [](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{}; };
        sources = std::make_unique<TodaySources>(loaders);
    }

    TodayServices services()
    {
        TodayServices s;
        s.sources = sources.get();
        s.journal = &journal;
        s.now = [this] { return now; };
        s.clock = [] {
            TripClock clock;
            clock.zone = kBerlin;
            clock.locale = QLocale::c();
            clock.hours = HourCycle::TwentyFour;
            return clock;
        };
        s.profile = [] { return UserProfile{}; };
        return s;
    }

    // The today page in a window over `today` and `yourDay`, with the morning views' set-up the
    // review sheet needs (as the root hands it to the dashboard's engine).
    QQuickItem *showPage(QObject *today, QObject *yourDay, bool withReview = true)
    {
        prepareTodayPage(engine);
        morning::prepareMorningViews(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        QVariantMap properties{{QStringLiteral("today"), QVariant::fromValue(today)},
                               {QStringLiteral("yourDay"), QVariant::fromValue(yourDay)}};
        if (withReview)
            properties.insert(QStringLiteral("yourDayReview"), kReview);
        page.reset(component.createWithInitialProperties(properties));
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(page.get());
        if (!item)
            return nullptr;
        window.resize(1300, 1100);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1300, 1100));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return item;
    }

    QDateTime now = at(9, 55);
    brief::Brief brief;
    std::unique_ptr<TodaySources> sources;
    UndoJournal journal{std::nullopt};
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    Outcomes outcomes{std::nullopt};
    std::vector<Bill> bills;
    int reads = 0;
    morning::YourDayModel yourDay{{&settings, &outcomes,
                                   [this](QDateTime when) {
                                       ++reads;
                                       morning::DayInput in{when, {}, {}, {}, 0};
                                       in.bills = bills;
                                       return in;
                                   },
                                   [this] { return now; }}};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> page;
};

} // namespace

TEST_F(TodayYourDay, TheLivePicksAreAnsweredFromTheirMenu)
{
    bills = {bill("Stadtwerke <b>Berlin</b>", at(18)), bill("Telekom", at(19))};
    yourDay.setLive(true);
    test::await(sources->load(now));
    TodayModel today(services());
    QQuickItem *item = showPage(&today, &yourDay);
    ASSERT_NE(item, nullptr);

    // The box asked its model for the day's picks when it came: two rows under the header.
    ASSERT_TRUE(test::waitUntil([&] { return shownAll(item, QStringLiteral("todayYourDayRow")).size() == 2; }));
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(itemIn(item, QStringLiteral("yourDayHolder"))->isVisible());
    EXPECT_EQ(itemIn(item, QStringLiteral("yourDayHeader"))->property("text").toString(), QStringLiteral("Suggested for today"));
    EXPECT_FALSE(itemIn(item, QStringLiteral("yourDayReviewButton"))->isVisible());
    QList<QQuickItem *> rows = shownAll(item, QStringLiteral("todayYourDayRow"));
    QQuickItem *title = itemIn(rows[0], QStringLiteral("yourDayTitle"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Pay Stadtwerke <b>Berlin</b>"));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    // A bill isn't the day plan's: no "Plan it"; without a tool registry no pick has steps to run.
    EXPECT_FALSE(itemIn(rows[0], QStringLiteral("yourDayPlanIt"))->isVisible());
    EXPECT_FALSE(itemIn(rows[0], QStringLiteral("yourDayAction"))->isVisible());

    // Each entry of the menu records its answer through the model.
    const QString first = yourDay.day().items.at(0).key, second = yourDay.day().items.at(1).key;
    auto answer = [&](QQuickItem *row, const char *entry) {
        QQuickItem *menuButton = itemIn(row, QStringLiteral("yourDayMenu"));
        ASSERT_TRUE(test::waitUntil([&] { return menuButton->width() > 0; }));
        click(window, menuButton);
        QObject *menu = test::findIn(row, QStringLiteral("yourDayAnswers"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }));
        // That row's own entry (each row has its menu).
        auto *choice = qobject_cast<QQuickItem *>(test::findIn(menu, QString::fromLatin1(entry)));
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return choice->isVisible() && choice->width() > 0; }));
        click(window, choice);
    };
    answer(rows[0], "yourDayDone");
    ASSERT_TRUE(test::waitUntil([&] { return outcomes.latest(first) == Outcomes::Choice::Done; }));
    // The done pick stays, checked, struck through and without a button; its menu stays.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QQuickItem *> now = shownAll(item, QStringLiteral("todayYourDayRow"));
        return !now.isEmpty() && itemIn(now[0], QStringLiteral("yourDayIcon"))->property("name") == QStringLiteral("checkmark.circle.fill");
    }));
    rows = shownAll(item, QStringLiteral("todayYourDayRow"));
    EXPECT_TRUE(itemIn(rows[0], QStringLiteral("yourDayTitle"))->property("font").value<QFont>().strikeOut());
    EXPECT_TRUE(itemIn(rows[0], QStringLiteral("yourDayMenu"))->isVisible());

    ASSERT_EQ(rows.size(), 2);
    answer(rows[1], "yourDaySkip");
    ASSERT_TRUE(test::waitUntil([&] { return outcomes.latest(second) == Outcomes::Choice::Skipped; }));
    ASSERT_TRUE(test::waitUntil([&] { return shownAll(item, QStringLiteral("todayYourDayRow")).size() == 1; }))
        << "a skipped pick leaves the box";
}

TEST_F(TodayYourDay, NothingWithoutPicksAndTheLearningPeriodOpensTheReview)
{
    struct Case {
        const char *name;
        bool live;
        bool withBills;
        bool withReview;
        bool withBrief;
        bool box;
    };
    const Case cases[] = {
        {"live without picks", true, false, true, true, false},
        {"learning without picks", false, false, true, true, false},
        {"learning without a review sheet", false, true, false, true, false},
        {"live with picks, no brief yet", true, true, true, false, false},
        {"learning with picks", false, true, true, true, true},
    };
    test::await(sources->load(now));
    TodayModel today(services());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        SettingsStore caseSettings(caseDir.path(), QStringLiteral("test"));
        if (c.live)
            caseSettings.setValue(QStringLiteral("engine.live"), true);
        Outcomes caseOutcomes(std::nullopt);
        const std::vector<Bill> due = c.withBills ? std::vector<Bill>{bill("Stadtwerke", at(18))} : std::vector<Bill>{};
        morning::YourDayModel model({&caseSettings, &caseOutcomes,
                                     [&](QDateTime when) {
                                         morning::DayInput in{when, {}, {}, {}, 0};
                                         in.bills = due;
                                         return in;
                                     },
                                     [this] { return now; }});
        QQuickItem *item = showPage(c.withBrief ? &today : nullptr, &model, c.withReview);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return model.updated().has_value(); }));
        QTest::qWait(50);
        QQuickItem *holder = itemIn(item, QStringLiteral("yourDayHolder"));
        EXPECT_EQ(holder->isVisible(), c.box);
        if (!c.box)
            continue;
        // Under the needs-you card's rows, 14 below the last of them.
        QQuickItem *card = itemIn(item, QStringLiteral("needsYouCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isAncestorOf(holder)) << "the box is the needs-you card's";
        QQuickItem *lastRow = itemIn(card, QStringLiteral("need_rt1"));
        ASSERT_NE(lastRow, nullptr);
        ASSERT_TRUE(lastRow->isVisible());
        const qreal rowBottom = lastRow->mapToItem(card, QPointF(0, lastRow->height())).y();
        const qreal boxTop = itemIn(holder, QStringLiteral("todayYourDay"))->mapToItem(card, QPointF(0, 0)).y();
        EXPECT_DOUBLE_EQ(boxTop - rowBottom, 14);
        EXPECT_EQ(itemIn(item, QStringLiteral("yourDayHeader"))->property("text").toString(), QStringLiteral("Suggested from last night"));
        EXPECT_TRUE(shownAll(item, QStringLiteral("todayYourDayRow")).isEmpty()) << "no rows in the learning period";
        QQuickItem *button = itemIn(item, QStringLiteral("yourDayReviewButton"));
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(itemIn(item, QStringLiteral("yourDayReviewText"))->property("text").toString(),
                  QStringLiteral("See what Mivel would suggest (14 days left)"));
        ASSERT_TRUE(test::waitUntil([&] { return button->width() > 0; }));
        click(window, button);
        QObject *sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            sheet = test::findIn(item, QStringLiteral("yourDayReview"));
            return sheet && sheet->property("opened").toBool();
        }));
        // The sheet answers into the same model.
        auto *wouldDo = qobject_cast<QQuickItem *>(test::find(&window, QStringLiteral("yourDayWouldDo")));
        ASSERT_NE(wouldDo, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return wouldDo->isVisible() && wouldDo->width() > 0; }));
        // The sheet slides in: click once its button has settled.
        ASSERT_TRUE(test::waitUntil([&] {
            const QPointF before = wouldDo->mapToScene(QPointF(0, 0));
            QTest::qWait(50);
            return wouldDo->mapToScene(QPointF(0, 0)) == before;
        }));
        click(window, wouldDo);
        ASSERT_TRUE(test::waitUntil([&] { return caseOutcomes.latest(model.day().items.at(0).key) == Outcomes::Choice::WouldDo; }));
    }
}

// No builder of this build hands the day plan a pick, so the rows here come from a stand-in
// with the model's row fields and its day-plan handle.
TEST_F(TodayYourDay, PlanItOpensTheDayCardsPlanOrThePickKeepsItsOwnButton)
{
    QQmlComponent fake(&engine);
    fake.setData(R"(
        import QtQml
        QtObject {
            property bool live: true
            property int daysLeft: 0
            property string problem: ""
            property int refreshes: 0
            property var ran: []
            property var items: [{ key: "plan:2026-03-10", kind: "plan", handle: "dayPlan", title: "Plan your day",
                                   why: "Two to-dos fit between your meetings", symbol: "calendar", tint: "#0EA5E9",
                                   done: false, action: "Make a plan", running: false, undoing: false }]
            function refresh(force) { refreshes += 1 }
            function run(key) { ran = ran.concat([key]); return true }
        })",
                 QUrl());
    std::unique_ptr<QObject> model(fake.create());
    ASSERT_NE(model, nullptr) << fake.errorString().toStdString();
    test::await(sources->load(now));
    TodayModel today(services());
    QQuickItem *item = showPage(&today, model.get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return shownAll(item, QStringLiteral("todayYourDayRow")).size() == 1; }));
    EXPECT_GE(model->property("refreshes").toInt(), 1);
    QQuickItem *row = shownAll(item, QStringLiteral("todayYourDayRow"))[0];
    QQuickItem *planIt = itemIn(row, QStringLiteral("yourDayPlanIt"));
    ASSERT_TRUE(planIt->isVisible());
    EXPECT_FALSE(itemIn(row, QStringLiteral("yourDayAction"))->isVisible()) << "Plan it in place of its own button";
    EXPECT_FALSE(today.planOpen());
    ASSERT_TRUE(test::waitUntil([&] { return planIt->width() > 0; }));
    click(window, planIt);
    ASSERT_TRUE(test::waitUntil([&] { return today.planOpen(); }));
    ASSERT_TRUE(test::waitUntil([&] { return itemIn(item, QStringLiteral("planBar"))->isVisible(); }));
    EXPECT_EQ(itemIn(item, QStringLiteral("planTitle"))->property("text").toString(), QStringLiteral("1 to-do fitted into your free time"));
    EXPECT_TRUE(model->property("ran").toList().isEmpty()) << "Plan it runs no steps";

    // Without calendar access the page can't plan: the pick shows its own button, which runs its
    // steps.
    brief.calendarBlocked = true;
    test::await(sources->load(now));
    TodayModel blocked(services());
    ASSERT_TRUE(blocked.calendarBlocked());
    QQuickWindow bare;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    std::unique_ptr<QObject> other(component.createWithInitialProperties(
        {{QStringLiteral("today"), QVariant::fromValue<QObject *>(&blocked)}, {QStringLiteral("yourDay"), QVariant::fromValue(model.get())}}));
    ASSERT_NE(other, nullptr) << component.errorString().toStdString();
    auto *otherItem = qobject_cast<QQuickItem *>(other.get());
    bare.resize(1300, 1100);
    otherItem->setParentItem(bare.contentItem());
    otherItem->setSize(QSizeF(1300, 1100));
    bare.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    ASSERT_TRUE(test::waitUntil([&] { return shownAll(otherItem, QStringLiteral("todayYourDayRow")).size() == 1; }));
    QQuickItem *otherRow = shownAll(otherItem, QStringLiteral("todayYourDayRow"))[0];
    EXPECT_FALSE(itemIn(otherRow, QStringLiteral("yourDayPlanIt"))->isVisible());
    QQuickItem *action = itemIn(otherRow, QStringLiteral("yourDayAction"));
    ASSERT_TRUE(action->isVisible());
    EXPECT_EQ(action->property("text").toString(), QStringLiteral("Make a plan"));
    ASSERT_TRUE(test::waitUntil([&] { return action->width() > 0; }));
    click(bare, action);
    ASSERT_TRUE(test::waitUntil([&] { return model->property("ran").toList().size() == 1; }));
}
