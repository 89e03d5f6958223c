// The strength card: its rows (the newest session of each exercise, newest first, six at most,
// the sets and the day in the store's zone, the next weight and why), and the health page's
// Training part drawing them from the store's logs as plain text.
#include "training/strengthcard.h"

#include "app/settingsstore.h"
#include "dashboard/dashboardcolours.h"
#include "healthstore/healthstore.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

StrengthSession session(const QString &exercise, const QDateTime &when, const QList<StrengthSet> &sets)
{
    return StrengthSession{QUuid::createUuid(), when, exercise, sets};
}

QDateTime berlin(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

} // namespace

TEST(StrengthCard, TheNewestOfEachExerciseNewestFirstSixAtMost)
{
    const QList<StrengthSet> threeEights{{8, 60}, {8, 60}, {8, 60}};
    QList<StrengthSession> sessions = {
        session("Bench press", berlin(3, 2, 18), {{8, 55}, {6, 55}}),
        session("Bench press", berlin(3, 12, 18), threeEights), // the newer bench: its row
        // Logged at 23:30 UTC on 11 March: 12 March on the store's Berlin clock.
        session("Deadlift", QDateTime(QDate(2026, 3, 11), QTime(23, 30), QTimeZone::utc()), {{8, 80}, {6, 85}}),
        session("Front Squat", berlin(3, 10, 7), {{8, 100}, {5, 100}}),
        session("Plank", berlin(3, 9, 7), {}),
        session("Row", berlin(3, 8, 7), {{9, 40}, {12, 40}}),
        session("Curl", berlin(3, 7, 7), {{8, 12.5}}),
        session("Dips", berlin(3, 1, 7), {{10, 0}}), // the oldest of seven: no row
    };
    const QVariantList rows = strength::cardRows(sessions, kBerlin, QLocale(QLocale::English, QLocale::UnitedKingdom));
    QStringList names;
    for (const QVariant &row : rows)
        names << row.toMap().value("exercise").toString();
    EXPECT_EQ(names, (QStringList{"Bench press", "Deadlift", "Front Squat", "Plank", "Row", "Curl"}));

    struct Case {
        int row;
        const char *detail;
        const char *next;
        const char *reason;
        bool raised;
    };
    const Case cases[] = {
        {0, "8×60 · 8×60 · 8×60 kg · 12 Mar", "Next 62.5 kg", "every set reached 8", true},
        {1, "8×80 · 6×85 kg · 12 Mar", "Next 85 kg", "nearly there", false},
        {2, "8×100 · 5×100 kg · 10 Mar", "Next 100 kg", "a set fell short — stay until all reach 8", false},
        {3, "9 Mar", "Next 2.5 kg", "every set reached 8", true}, // no sets: the day alone
        {4, "9×40 · 12×40 kg · 8 Mar", "Next 42.5 kg", "every set reached 8", true},
        {5, "8×12.5 kg · 7 Mar", "Next 15 kg", "every set reached 8", true},
    };
    for (const Case &c : cases) {
        const QVariantMap row = rows.at(c.row).toMap();
        SCOPED_TRACE(row.value("exercise").toString().toStdString());
        EXPECT_EQ(row.value("detail").toString(), QString::fromUtf8(c.detail));
        EXPECT_EQ(row.value("next").toString(), QString::fromUtf8(c.next));
        EXPECT_EQ(row.value("reason").toString(), QString::fromUtf8(c.reason));
        EXPECT_EQ(row.value("raised").toBool(), c.raised);
    }
    // The day in the locale's order.
    EXPECT_TRUE(strength::cardRows(sessions, kBerlin, QLocale(QLocale::English, QLocale::UnitedStates))
                    .at(1).toMap().value("detail").toString().endsWith(QStringLiteral("Mar 12")));
    // Two exercises logged at the same moment keep one fixed order.
    const QList<StrengthSession> tied = {session("A", berlin(3, 5, 9), {{8, 10}}), session("B", berlin(3, 5, 9), {{8, 10}})};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strength::cardRows(tied, kBerlin).at(0).toMap().value("exercise").toString(), QStringLiteral("B"));
}

// The page offers Training once a session is logged; the card draws the store's sessions, the
// exercise as the user named it in plain text, a raised weight in the status green.
TEST(StrengthCard, TheHealthPageShowsTheLoggedSessions)
{
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings, kBerlin};
    const QDateTime now = berlin(3, 12, 20);
    HealthModel::Services services;
    services.store = [&]() -> HealthStore & { return store; };
    services.now = [&] { return now; };
    HealthModel model(services);
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_TRUE(model.strength().isEmpty());

    ASSERT_TRUE(strength::add(store, QStringLiteral("  bench press "), {{8, 60}, {8, 60}, {8, 60}}, berlin(3, 12, 18)));
    ASSERT_TRUE(strength::add(store, QStringLiteral("<b>Row</b>"), {{8, 40}, {6, 40}}, berlin(3, 11, 18)));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.strength().size() == 2; }));

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("training")}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setProperty("width", 1000);
    page->setProperty("height", 800);
    EXPECT_EQ(page->property("part").toString(), QStringLiteral("training"));
    QStringList offered;
    for (const QVariant &part : page->property("parts").toList())
        offered << part.toMap().value("value").toString();
    EXPECT_TRUE(offered.contains(QStringLiteral("training"))) << offered.join(u',').toStdString();

    QObject *part = test::findIn(page.get(), QStringLiteral("trainingPart"));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->property("visible").toBool());
    EXPECT_GT(part->property("height").toDouble(), 0);
    QObject *bench = test::findIn(part, QStringLiteral("strengthRow_0"));
    QObject *row = test::findIn(part, QStringLiteral("strengthRow_1"));
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(row, nullptr);
    const auto text = [](QObject *in, const char *name) { return test::findIn(in, QString::fromLatin1(name)); };
    EXPECT_EQ(text(bench, "exercise")->property("text").toString(), QStringLiteral("Bench press"));
    EXPECT_TRUE(text(bench, "strengthSets")->property("text").toString().startsWith(QStringLiteral("8×60 · 8×60 · 8×60 kg · ")));
    EXPECT_EQ(text(bench, "next")->property("text").toString(), QStringLiteral("Next 62.5 kg"));
    EXPECT_EQ(text(bench, "next")->property("color").value<QColor>(), DashboardColours::statusGreen());
    EXPECT_EQ(text(row, "exercise")->property("text").toString(), QStringLiteral("<b>Row</b>"));
    EXPECT_EQ(text(row, "exercise")->property("textFormat").toInt(), 0) << "the user's words as plain text";
    EXPECT_EQ(text(row, "strengthReason")->property("text").toString(), QStringLiteral("nearly there"));
    EXPECT_NE(text(row, "next")->property("color").value<QColor>(), DashboardColours::statusGreen());
}
