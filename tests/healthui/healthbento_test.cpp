// The recovery and strain chart's numbers (scales, band, hard days, the 30 calendar days and
// their labels across the change of the clocks, the hover read-out), the week's highlights and
// their soft line, and the wind-down reminder: its time, one task with one alarm that todoman
// lists, found again instead of a second one, and a refusal that names the setting.

#include "healthui/healthbento.h"
#include "app/clocktext.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"

#include "healthstore/healthstore.h"
#include "support/finditem.h"
#include "support/wait.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kLondon("Europe/London");
const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);
// Eight days after the clocks went forward (28 March 2027).
const QDateTime kNow(QDate(2027, 4, 5), QTime(12, 0), kLondon);

DailyMetric on(QDate day, MetricKind kind, double value)
{
    return DailyMetric{day.startOfDay(kLondon), kind, value, QStringLiteral("whoop")};
}

// `values` on the days before today, the last one `lastDaysAgo` days back.
QList<DailyMetric> daily(MetricKind kind, const QList<double> &values, int lastDaysAgo = 0)
{
    QList<DailyMetric> out;
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i)
        out << on(kNow.date().addDays(-lastDaysAgo - (n - 1 - i)), kind, values.at(i));
    return out;
}

QVariantList listOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toList();
}

} // namespace

TEST(RecoveryStrainChart, ScalesPlaceValuesOnTheirFixedHeights)
{
    const struct {
        MetricKind kind;
        double value;
        double y;
    } cases[] = {
        {MetricKind::Recovery, 100, 8}, {MetricKind::Recovery, 50, 71},   {MetricKind::Recovery, 0, 134},
        {MetricKind::Recovery, 130, 8}, {MetricKind::Recovery, -4, 134},  {MetricKind::Strain, 0, 170},
        {MetricKind::Strain, 10.5, 201}, {MetricKind::Strain, 21, 232},   {MetricKind::Strain, 25, 232},
        {MetricKind::Strain, -1, 170},
    };
    for (const auto &c : cases) {
        MetricHistory history;
        history.insert(c.kind, {on(kNow.date(), c.kind, c.value)});
        const QVariantMap g = strainChartGeometry(strainChart(history, kNow, kLondon, kBritish), 660);
        const QVariantList points = listOf(g, c.kind == MetricKind::Recovery ? "recovery" : "strain");
        ASSERT_EQ(points.size(), 1) << c.value;
        EXPECT_DOUBLE_EQ(points[0].toMap().value("y").toDouble(), c.y) << c.value;
        // Today sits on the axis' right end.
        EXPECT_DOUBLE_EQ(points[0].toMap().value("x").toDouble(), 654) << c.value;
    }
}

TEST(RecoveryStrainChart, TheUsualBandAndItsLabel)
{
    const struct {
        const char *name;
        QList<double> values;
        std::optional<double> lower, upper; // none: no band
        const char *label;
    } cases[] = {
        {"seven values", {10, 20, 30, 40, 50, 60, 70}, std::nullopt, std::nullopt, nullptr},
        {"eight: sorted 2 and 6", {80, 10, 70, 20, 60, 30, 50, 40}, 30, 70, "your usual 30\u201370%"},
        {"twelve: sorted 3 and 9", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4, 10, "your usual 4\u201310%"},
        {"rounded halves away", {51.5, 51.5, 51.5, 51.5, 72.49, 72.49, 72.49, 72.49}, 51.5, 72.49, "your usual 52\u201372%"},
        {"equal bounds", {60, 60, 60, 60, 60, 60, 60, 60}, 60, 60, "your usual 60\u201360%"},
    };
    for (const auto &c : cases) {
        MetricHistory history;
        history.insert(MetricKind::Recovery, daily(MetricKind::Recovery, c.values));
        const QVariantMap g = strainChartGeometry(strainChart(history, kNow, kLondon, kBritish), 660);
        if (!c.lower) {
            EXPECT_FALSE(g.contains("band")) << c.name;
            continue;
        }
        const QVariantMap band = g.value("band").toMap();
        ASSERT_FALSE(band.isEmpty()) << c.name;
        const double top = 134 - *c.upper / 100 * 126;
        EXPECT_NEAR(band.value("y").toDouble(), top, 1e-9) << c.name;
        EXPECT_NEAR(band.value("height").toDouble(), std::max(*c.upper - *c.lower, 2 / 1.26) * 1.26, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(band.value("x").toDouble(), 54) << c.name;
        EXPECT_DOUBLE_EQ(band.value("width").toDouble(), 600) << c.name;
        EXPECT_EQ(band.value("label").toString(), QString::fromUtf8(c.label)) << c.name;
    }
}

// The window is the 30 calendar days up to today: in London, a week after the clocks went
// forward, the first day is 7 March (counted in seconds it would be 6 March, 23:00), and the
// labels fall on every seventh day from it.
TEST(RecoveryStrainChart, ThirtyCalendarDaysAcrossTheChangeOfTheClocks)
{
    MetricHistory history;
    history.insert(MetricKind::Recovery, {on(QDate(2027, 3, 6), MetricKind::Recovery, 40), // 30 days ago: out
                                          on(QDate(2027, 3, 7), MetricKind::Recovery, 50),
                                          on(QDate(2027, 3, 21), MetricKind::Recovery, 60),
                                          on(QDate(2027, 4, 5), MetricKind::Recovery, 70)});
    const StrainChart chart = strainChart(history, kNow, kLondon, kBritish);
    ASSERT_EQ(chart.recovery.size(), 3);
    EXPECT_EQ(chart.recovery[0].day, QDate(2027, 3, 7));
    const QVariantMap g = strainChartGeometry(chart, 640);
    const QVariantList points = listOf(g, "recovery");
    EXPECT_DOUBLE_EQ(points[0].toMap().value("x").toDouble(), 54);
    EXPECT_NEAR(points[1].toMap().value("x").toDouble(), 54 + 14.0 / 29 * 580, 1e-9);
    EXPECT_DOUBLE_EQ(points[2].toMap().value("x").toDouble(), 634);
    const QVariantList labels = listOf(g, "labels");
    ASSERT_EQ(labels.size(), 5);
    const char *texts[] = {"7 Mar", "14 Mar", "21 Mar", "28 Mar", "today"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(labels[k].toMap().value("text").toString(), QString::fromLatin1(texts[k])) << k;
    EXPECT_DOUBLE_EQ(labels[0].toMap().value("x").toDouble(), 54);
    EXPECT_EQ(labels[0].toMap().value("align").toString(), "left");
    EXPECT_NEAR(labels[2].toMap().value("x").toDouble(), 54 + 14.0 / 29 * 580 - 40, 1e-9);
    EXPECT_DOUBLE_EQ(labels[4].toMap().value("x").toDouble(), 640 - 86);
    EXPECT_EQ(labels[4].toMap().value("align").toString(), "right");
}

// Values that aren't finite are left out before the band sorts them; hard days start at 14.
TEST(RecoveryStrainChart, NonFiniteValuesAreLeftOutAndHardDaysMarked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MetricHistory history;
    history.insert(MetricKind::Recovery,
                   daily(MetricKind::Recovery, {nan, 50, std::numeric_limits<double>::infinity(), 60, 62, 64, 66, 68, 70, 72}));
    history.insert(MetricKind::Strain, daily(MetricKind::Strain, {13.99, 14, nan, 20}));
    const StrainChart chart = strainChart(history, kNow, kLondon, kBritish);
    EXPECT_EQ(chart.recovery.size(), 8);
    ASSERT_TRUE(chart.band);
    EXPECT_DOUBLE_EQ(chart.band->first, 62);
    EXPECT_DOUBLE_EQ(chart.band->second, 70);
    const QVariantMap g = strainChartGeometry(chart, 660);
    EXPECT_EQ(listOf(g, "strain").size(), 3);
    EXPECT_EQ(listOf(g, "hard").size(), 2);
}

TEST(RecoveryStrainChart, TheHoverReadOutTakesTheNearestDay)
{
    MetricHistory history;
    // Recovery on the last three days; strain on those and on the day before them alone.
    history.insert(MetricKind::Recovery, daily(MetricKind::Recovery, {62.5, 62.4, 80}));
    history.insert(MetricKind::Strain, daily(MetricKind::Strain, {14, 9.04, 13.99, 5}));
    const StrainChart chart = strainChart(history, kNow, kLondon, kBritish);
    const double width = 660;
    const auto xOf = [&](int daysAgo) { return 54 + (29.0 - daysAgo) / 29 * 600; };
    const struct {
        const char *name;
        double x;
        int daysAgo;
        const char *recovery; // none: no recovery row
        const char *strain;
        const char *note;
    } cases[] = {
        {"two days ago", xOf(2), 2, "63%", "9.0", ""},
        {"yesterday: 13.99 is no hard day", xOf(1), 1, "62%", "14.0", ""},
        {"strain alone, a hard day", xOf(3), 3, nullptr, "14.0", "A hard day"},
        {"far left picks the first", -50, 3, nullptr, "14.0", "A hard day"},
        {"far right picks today", 5000, 0, "80%", "5.0", ""},
    };
    for (const auto &c : cases) {
        const QVariantMap hover = strainChartHover(chart, width, c.x);
        ASSERT_FALSE(hover.isEmpty()) << c.name;
        EXPECT_NEAR(hover.value("x").toDouble(), xOf(c.daysAgo), 1e-9) << c.name;
        QStringList rows;
        for (const QVariant &row : hover.value("rows").toList())
            rows << row.toMap().value("label").toString() + u'=' + row.toMap().value("value").toString();
        QStringList expected;
        if (c.recovery)
            expected << QStringLiteral("Recovery=") + QString::fromLatin1(c.recovery);
        expected << QStringLiteral("Strain=") + QString::fromLatin1(c.strain);
        EXPECT_EQ(rows, expected) << c.name;
        EXPECT_EQ(hover.contains("recoveryY"), c.recovery != nullptr) << c.name;
        EXPECT_EQ(hover.value("note").toString(), QString::fromLatin1(c.note)) << c.name;
    }
    // Halfway between two days: the earlier candidate wins.
    const QVariantMap between = strainChartHover(chart, width, (xOf(2) + xOf(1)) / 2);
    EXPECT_NEAR(between.value("x").toDouble(), xOf(2), 1e-9);
    // No day at all: nothing.
    EXPECT_TRUE(strainChartHover(strainChart({}, kNow, kLondon, kBritish), width, 100).isEmpty());
}

// The lines are uniform Catmull-Rom curves through the day points, the first and last point
// standing in for the missing neighbours; two points make a straight line.
TEST(RecoveryStrainChart, TheLinesAreCatmullRomCurvesThroughTheDays)
{
    const auto numbers = [](const QString &path) {
        QList<double> out;
        static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(e-?[0-9]+)?"));
        for (auto it = number.globalMatch(path); it.hasNext();)
            out << it.next().captured(0).toDouble();
        return out;
    };
    const double width = 640;
    const auto x = [&](int daysAgo) { return 54 + (29.0 - daysAgo) / 29 * (width - 60); };
    const auto y = [](double v) { return 134 - v / 100 * 126; };
    MetricHistory history;
    history.insert(MetricKind::Recovery, daily(MetricKind::Recovery, {20, 90, 30, 70}));
    history.insert(MetricKind::Strain, daily(MetricKind::Strain, {7, 14}));
    const QVariantMap g = strainChartGeometry(strainChart(history, kNow, kLondon, kBritish), width);
    const QString path = g.value("recoveryPath").toString();
    ASSERT_TRUE(path.startsWith(u'M')) << qPrintable(path);
    EXPECT_EQ(path.count(u'C'), 3) << qPrintable(path);
    const QList<QPointF> p{{x(3), y(20)}, {x(2), y(90)}, {x(1), y(30)}, {x(0), y(70)}};
    // The published conversion: the segment p1 → p2 has the controls p1 + (p2 − p0) / 6 and
    // p2 − (p3 − p1) / 6.
    QList<double> expected{p[0].x(), p[0].y()};
    for (int i = 1; i < 4; ++i) {
        const QPointF a = p[std::max(i - 2, 0)], b = p[i - 1], c = p[i], d = p[std::min(i + 1, 3)];
        const QPointF c1 = b + (c - a) / 6, c2 = c - (d - b) / 6;
        expected << c1.x() << c1.y() << c2.x() << c2.y() << c.x() << c.y();
    }
    const QList<double> got = numbers(path);
    ASSERT_EQ(got.size(), expected.size()) << qPrintable(path);
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 0.01) << i << " in " << qPrintable(path);
    // The strain's two days: a move and a line.
    const QList<double> strain = numbers(g.value("strainPath").toString());
    EXPECT_TRUE(g.value("strainPath").toString().contains(u'L'));
    EXPECT_EQ(strain.size(), 4);
}

TEST(Highlights, SentencesAgainstTheUsualWeeks)
{
    const struct {
        const char *name;
        MetricKind kind;
        double usual, week;
        int count;
        const char *sentence; // none: no highlight
    } cases[] = {
        {"13 values are too few", MetricKind::Sleep, 7, 8, 13, nullptr},
        {"9.4 minutes longer", MetricKind::Sleep, 7, 7 + 9.4 / 60, 14, "Your nights this week were as long as usual."},
        {"9.5 minutes longer", MetricKind::Sleep, 7, 7 + 9.5 / 60, 14, "You slept 10 min more a night than usual this week."},
        {"25 minutes shorter", MetricKind::Sleep, 7.5, 7.5 - 25.0 / 60, 20, "You slept 25 min less a night than usual this week."},
        {"resting 0.4 higher", MetricKind::RestingHR, 52, 52.4, 14, "Your resting heart rate held steady this week."},
        {"resting 0.5 lower", MetricKind::RestingHR, 52, 51.5, 14,
         "Your resting heart rate was 1 bpm lower than usual this week \u2014 a good sign."},
        {"resting 2 higher", MetricKind::RestingHR, 52, 54, 14, "Your resting heart rate was 2 bpm higher than usual this week."},
        {"hrv a hair under", MetricKind::Hrv, 48.6, 48.5, 14, "Your HRV averaged 49 ms this week, 0 ms above usual."},
        {"hrv under", MetricKind::Hrv, 60, 55, 14, "Your HRV averaged 55 ms this week, 5 ms below usual."},
    };
    for (const auto &c : cases) {
        QList<double> values(c.count - 7, c.usual);
        values += QList<double>(7, c.week);
        MetricHistory history;
        history.insert(c.kind, daily(c.kind, values));
        const QVariantList list = highlights(history, kNow, kLondon, kBritish);
        if (!c.sentence) {
            EXPECT_TRUE(list.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << c.name;
        const QVariantMap h = list[0].toMap();
        EXPECT_EQ(h.value("sentence").toString(), QString::fromUtf8(c.sentence)) << c.name;
        // The line shows the last 14 values, the last day reading "today".
        EXPECT_EQ(h.value("values").toList().size(), std::min(c.count, 14)) << c.name;
        EXPECT_EQ(h.value("dayTitles").toList().size(), std::min(c.count, 14)) << c.name;
        EXPECT_EQ(h.value("last").toString(), QStringLiteral("today")) << c.name;
    }
}

// Only the last 30 calendar days count, and the kinds keep their fixed order.
TEST(Highlights, TheWindowAndTheOrder)
{
    MetricHistory history;
    // Twenty values of HRV ending 20 days ago: only ten are in the window.
    history.insert(MetricKind::Hrv, daily(MetricKind::Hrv, QList<double>(20, 50), 20));
    history.insert(MetricKind::RestingHR, daily(MetricKind::RestingHR, QList<double>(14, 50)));
    history.insert(MetricKind::Sleep, daily(MetricKind::Sleep, QList<double>(14, 7), 2));
    const QVariantList list = highlights(history, kNow, kLondon, kBritish);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("title").toString(), QStringLiteral("Sleep"));
    EXPECT_EQ(list[0].toMap().value("last").toString(), QStringLiteral("3 Apr"));
    EXPECT_EQ(list[1].toMap().value("title").toString(), QStringLiteral("Resting heart rate"));
    EXPECT_EQ(list[1].toMap().value("hiText").toString(), list[1].toMap().value("loText").toString());
    EXPECT_EQ(list[1].toMap().value("loText").toString(), QStringLiteral("50 bpm"));
}

TEST(SoftLine, PointsSitBetweenTheirMargins)
{
    // Labelled: 46 points at the right and 18 at the bottom are kept for the labels.
    const QVariantMap line = softLine({10, 20, 15}, 3, 246, 118);
    EXPECT_TRUE(line.value("labelled").toBool());
    EXPECT_DOUBLE_EQ(line.value("plotWidth").toDouble(), 200);
    EXPECT_DOUBLE_EQ(line.value("plotHeight").toDouble(), 100);
    const QVariantList points = line.value("points").toList();
    ASSERT_EQ(points.size(), 3);
    EXPECT_DOUBLE_EQ(points[0].toMap().value("y").toDouble(), 94); // the lowest 6 above the bottom
    EXPECT_DOUBLE_EQ(points[1].toMap().value("y").toDouble(), 6);  // the highest 6 below the top
    EXPECT_DOUBLE_EQ(points[1].toMap().value("x").toDouble(), 100);
    EXPECT_DOUBLE_EQ(points[2].toMap().value("x").toDouble(), 200);
    // Days that don't match the values: no labels, the whole size.
    const QVariantMap bare = softLine({10, 20}, 1, 246, 118);
    EXPECT_FALSE(bare.value("labelled").toBool());
    EXPECT_DOUBLE_EQ(bare.value("plotWidth").toDouble(), 246);
    // A flat series lies 6 above the bottom; one value sits at the left edge.
    for (const QVariantMap &flat : {softLine({5, 5, 5}, 3, 246, 118), softLine({5}, 1, 246, 118)}) {
        for (const QVariant &p : flat.value("points").toList())
            EXPECT_DOUBLE_EQ(p.toMap().value("y").toDouble(), 94);
        EXPECT_DOUBLE_EQ(flat.value("points").toList()[0].toMap().value("x").toDouble(), 0);
    }
    EXPECT_TRUE(softLine({}, 0, 246, 118).value("points").toList().isEmpty());
}

TEST(WindDown, TheTimeIsTonightsHalfPastTenWhileItIsToCome)
{
    const QDate day(2027, 4, 5);
    const struct {
        QTime now;
        bool offered;
    } cases[] = {{QTime(12, 0), true}, {QTime(22, 29, 59), true}, {QTime(22, 30), false}, {QTime(23, 15), false}};
    for (const auto &c : cases) {
        const auto at = windDownTime(QDateTime(day, c.now, kLondon), kLondon);
        EXPECT_EQ(at.has_value(), c.offered) << c.now.toString().toStdString();
        if (at) {
            EXPECT_EQ(*at, QDateTime(day, QTime(22, 30), kLondon));
        }
    }
}

class WindDownReminder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("cal/tasks");
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath("cfg"), QStringLiteral("test"));
        m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath("cal")});
    }
    QList<CalendarTask> tasks() const { return VdirCalendar({m_dir.filePath("cal/tasks")}, kLondon).tasks(); }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    const QDateTime m_at = QDateTime(QDate(2027, 4, 5), QTime(22, 30), kLondon);
};

TEST_F(WindDownReminder, OneTaskWithOneAlarmAndASecondPressAddsNone)
{
    const auto first = saveWindDown(*m_settings, m_at, QStringLiteral("Screens off by 22:00"), kLondon);
    ASSERT_TRUE(first) << qPrintable(first.error());
    EXPECT_TRUE(first->added);
    EXPECT_EQ(windDownTonight(*m_settings, m_at, kLondon), first->uid);
    const auto second = saveWindDown(*m_settings, m_at, QStringLiteral("Screens off by 22:00"), kLondon);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->added);
    EXPECT_EQ(second->uid, first->uid);
    const QList<CalendarTask> list = tasks();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, QStringLiteral("Wind down for bed"));
    EXPECT_EQ(list[0].notes, QStringLiteral("Screens off by 22:00"));
    EXPECT_EQ(list[0].due, m_at);
    EXPECT_EQ(list[0].alarms, QList<QDateTime>{m_at});
    // Tomorrow night's is another reminder.
    EXPECT_FALSE(windDownTonight(*m_settings, m_at.addDays(1), kLondon));

    // todoman, the task app, lists it due at 22:30 London time (21:30 UTC in summer time).
    ASSERT_FALSE(QStandardPaths::findExecutable("todoman").isEmpty())
        << "todoman is not installed (scripts/debian-packages.txt lists it)";
    const QString config = m_dir.filePath("todoman.py");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\ndefault_list = \"tasks\"\n")
                .arg(m_dir.filePath("cal"))
                .toUtf8());
    f.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ", "Europe/London");
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
    process.setProcessEnvironment(environment);
    process.start("todoman", {"--config", config, "--porcelain", "list"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QString listed = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(listed.count(QStringLiteral("\"summary\": \"Wind down for bed\"")), 1) << qPrintable(listed);
    EXPECT_TRUE(listed.contains(QString::number(QDateTime(QDate(2027, 4, 5), QTime(21, 30), QTimeZone::utc()).toSecsSinceEpoch())))
        << qPrintable(listed);
}

TEST_F(WindDownReminder, ARefusalSaysWhyAndNamesTheSetting)
{
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath("nowhere")});
    const auto none = saveWindDown(*m_settings, m_at, QString(), kLondon);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().contains(QStringLiteral("Calendar folders"))) << qPrintable(none.error());
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath("cal")});
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), false);
    const auto refused = saveWindDown(*m_settings, m_at, QString(), kLondon);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("Settings \u2192 General \u2192 Calendars & Reminders")))
        << qPrintable(refused.error());
    EXPECT_TRUE(tasks().isEmpty());
}

namespace {

std::unique_ptr<QObject> makeView(QQmlEngine &engine, const char *file, const QVariantMap &properties)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/") + QLatin1String(file)));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(component.createWithInitialProperties(properties));
    EXPECT_TRUE(view) << component.errorString().toStdString();
    return view;
}

} // namespace

// The page's cards over the model's reading of a real store: the chart with its band, hard days,
// labels and read-out, a highlight, and the tomorrow card whose button saves tonight's reminder
// once and then reads "Reminder set".
TEST_F(WindDownReminder, TheTodayCardsDrawTheModelsFigures)
{
    HealthStore store{std::nullopt, m_settings.get(), kLondon};
    QList<DailyMetric> values;
    for (int back = 13; back >= 0; --back) {
        const QDate day = kNow.date().addDays(-back);
        values << on(day, MetricKind::Recovery, 40 + back * 3) << on(day, MetricKind::Strain, back % 4 == 0 ? 15.5 : 8)
               << on(day, MetricKind::RestingHR, back < 7 ? 50 : 53);
    }
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(values); }).has_value());
    HealthModel::Services services;
    services.store = [&store]() -> HealthStore & { return store; };
    services.now = [] { return kNow; };
    services.settings = m_settings.get();
    services.clockHours = [] { return HourCycle::TwentyFour; };
    HealthModel model(services);
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_TRUE(model.chart().value("shown").toBool());

    QQmlEngine engine;
    prepareHealthPage(engine);
    const auto healthOf = QVariant::fromValue<QObject *>(&model);
    std::unique_ptr<QObject> chart = makeView(engine, "RecoveryStrainChart.qml",
                                              {{"health", healthOf}, {"width", 708}, {"height", 356}, {"shown", true}});
    ASSERT_TRUE(chart);
    EXPECT_TRUE(test::findIn(chart.get(), "usualBand")->property("visible").toBool());
    int hard = 0;
    for (QObject *o : chart->findChildren<QObject *>(QStringLiteral("hardDay")))
        hard += o->property("visible").toBool() ? 1 : 0;
    const auto items = [](QObject *root, const QString &name) {
        int n = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                ++n;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(qobject_cast<QQuickItem *>(root));
        return n;
    };
    EXPECT_EQ(items(chart.get(), "hardDay"), 4); // 15.5 on days 0, 4, 8 and 12 back
    (void)hard;
    EXPECT_EQ(test::findIn(chart.get(), "dateLabel_4")->property("text").toString(), QStringLiteral("today"));
    EXPECT_EQ(chart->property("accessibleName").toString().isEmpty(), true); // the card's name is Accessible's
    chart->setProperty("hoverX", 10000);
    QObject *bubble = test::findIn(chart.get(), "chartBubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->property("note").toString(), QStringLiteral("A hard day"));
    EXPECT_FALSE(bubble->property("title").toString().isEmpty());

    const QVariantList highlights = model.highlights();
    ASSERT_EQ(highlights.size(), 1);
    std::unique_ptr<QObject> card = makeView(engine, "HighlightCard.qml",
                                             {{"health", healthOf}, {"highlight", highlights[0]}, {"width", 380}, {"height", 300}});
    ASSERT_TRUE(card);
    EXPECT_EQ(test::findIn(card.get(), "sentence")->property("text").toString(),
              QStringLiteral("Your resting heart rate was 3 bpm lower than usual this week \u2014 a good sign."));
    EXPECT_TRUE(test::findIn(card.get(), "endDot")->property("visible").toBool());
    // The soft line's value labels and days in the palette's tertiary ink.
    for (const char *label : {"hiLabel", "loLabel", "firstDay", "lastDay"}) {
        QObject *text = test::findIn(card.get(), label);
        ASSERT_NE(text, nullptr) << label;
        EXPECT_EQ(text->property("color").value<QColor>().name(), QStringLiteral("#a1a1aa")) << label;
    }

    const QVariantMap forecast{{"value", 72}, {"tips", QStringList{QStringLiteral("Screens off by 22:00")}},
                               {"drivers", QStringList{}}, {"basis", QString()}};
    std::unique_ptr<QObject> tomorrow = makeView(engine, "TomorrowCard.qml",
                                                 {{"health", healthOf}, {"forecast", forecast}, {"width", 380}, {"height", 300}});
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(test::findIn(tomorrow.get(), "tomorrowFigure")->property("text").toString(), QStringLiteral("~72%"));
    QObject *button = test::findIn(tomorrow.get(), "windDownButton");
    ASSERT_TRUE(button->property("visible").toBool());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Remind me at 22:30"));
    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return model.windDown().value("set").toBool(); }));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Reminder set"));
    EXPECT_FALSE(button->property("enabled").toBool());
    // A card made again (the page rebuilt) finds tonight's reminder: still one task.
    model.reload();
    model.waitForReload();
    QCoreApplication::processEvents();
    std::unique_ptr<QObject> again = makeView(engine, "TomorrowCard.qml",
                                              {{"health", healthOf}, {"forecast", forecast}, {"width", 380}, {"height", 300}});
    EXPECT_EQ(test::findIn(again.get(), "windDownButton")->property("text").toString(), QStringLiteral("Reminder set"));
    QMetaObject::invokeMethod(test::findIn(again.get(), "windDownButton"), "clicked");
    model.waitForReload();
    QCoreApplication::processEvents();
    EXPECT_EQ(tasks().size(), 1);
}

namespace {

Workout workout(const QDateTime &start, qint64 seconds, std::optional<double> strain, const QString &sport = QStringLiteral("Running"))
{
    Workout w;
    w.id = QUuid::createUuid().toString();
    w.sport = sport;
    w.start = start;
    w.end = start.addSecs(seconds);
    w.source = QStringLiteral("whoop");
    w.strain = strain;
    return w;
}

QStringList details(const QVariantMap &card)
{
    QStringList out;
    for (const QVariant &row : card.value("rows").toList())
        out << row.toMap().value("detail").toString();
    return out;
}

} // namespace

// A rolling week of workouts, latest first: the edge of the week, the count's unit, the strain
// line only with strains, at most eight rows, and durations as whole minutes of at least one.
TEST(TrainingCard, TheRollingWeekOfWorkouts)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = kNow; // Monday 5 April 2027, noon in London
    {
        const QVariantMap card = trainingCard({workout(now.addSecs(-604801), 3600, 9),  // a second too old
                                               workout(now.addSecs(-604800), 125 * 60, std::nullopt),
                                               workout(now.addDays(-1), 40, 12.44)},
                                              now, kLondon, us);
        EXPECT_EQ(card.value("count").toInt(), 2);
        EXPECT_EQ(card.value("unit").toString(), QStringLiteral("  sessions"));
        EXPECT_EQ(card.value("strain").toString(), QStringLiteral("strain 12.4 in all"));
        EXPECT_EQ(details(card), (QStringList{QStringLiteral("Sunday \u00B7 1 min"), QStringLiteral("Monday \u00B7 2 h 5")}));
        const QVariantList rows = card.value("rows").toList();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].toMap().value("trailing").toString(), QStringLiteral("12.4"));
        EXPECT_EQ(rows[1].toMap().value("trailing").toString(), QString());
        EXPECT_EQ(rows[0].toMap().value("title").toString(), QStringLiteral("Running"));
    }
    {
        const QVariantMap one = trainingCard({workout(now.addDays(-2), 3600, std::nullopt)}, now, kLondon, us);
        EXPECT_EQ(one.value("unit").toString(), QStringLiteral("  session"));
        EXPECT_EQ(one.value("strain").toString(), QString());
        EXPECT_EQ(details(one), QStringList{QStringLiteral("Saturday \u00B7 1 h")});
        const QVariantMap none = trainingCard({}, now, kLondon, us);
        EXPECT_EQ(none.value("count").toInt(), 0);
        EXPECT_EQ(none.value("unit").toString(), QStringLiteral("  sessions"));
        EXPECT_TRUE(none.value("rows").toList().isEmpty());
    }
    {
        // Twelve this week, given oldest first: twelve counted, the eight latest listed.
        QList<Workout> twelve;
        for (int i = 11; i >= 0; --i)
            twelve << workout(now.addSecs(-3600 * (10 * i + 1)), 600 + 60 * i, 1);
        const QVariantMap card = trainingCard(twelve, now, kLondon, us);
        EXPECT_EQ(card.value("count").toInt(), 12);
        const QStringList listed = details(card);
        ASSERT_EQ(listed.size(), 8);
        EXPECT_TRUE(listed.first().endsWith(QStringLiteral("10 min"))) << qPrintable(listed.first());
        EXPECT_TRUE(listed.last().endsWith(QStringLiteral("17 min"))) << qPrintable(listed.last());
    }
}

// Today's meals in the food card: the day's energy with the locale's grouping, the macro bars'
// shares of the three macros' energy, one row per meal in the order eaten, and nothing from a
// number that isn't finite.
TEST(FoodCard, TotalsSharesAndRows)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const auto item = [](double kcal, double protein, double carbs, double fat) {
        food::FoodItem f;
        f.name = QStringLiteral("food");
        f.calories = kcal;
        f.protein = protein;
        f.carbs = carbs;
        f.fat = fat;
        return f;
    };
    food::Meal breakfast;
    breakfast.date = QDateTime(kNow.date(), QTime(7, 5), kLondon);
    breakfast.kind = food::Meal::Kind::Breakfast;
    breakfast.title = QStringLiteral("Porridge");
    breakfast.items = {item(600.4, 40, 80, 10)};
    food::Meal lunch;
    lunch.date = QDateTime(kNow.date(), QTime(12, 40), kLondon);
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.title = QStringLiteral("Chicken salad");
    lunch.items = {item(634.1, 60, 120, 40), item(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0)};
    const QVariantMap card = foodCard({breakfast, lunch}, kLondon, us, HourCycle::TwentyFour);
    EXPECT_EQ(card.value("calories").toString(), QStringLiteral("1,235"));
    const QVariantList macros = card.value("macros").toList();
    ASSERT_EQ(macros.size(), 3);
    const double energy = 4 * 100 + 4 * 200 + 9 * 50;
    EXPECT_NEAR(macros[0].toMap().value("share").toDouble(), 400 / energy, 1e-12);
    EXPECT_NEAR(macros[1].toMap().value("share").toDouble(), 800 / energy, 1e-12);
    EXPECT_NEAR(macros[2].toMap().value("share").toDouble(), 450 / energy, 1e-12);
    EXPECT_EQ(macros[0].toMap().value("grams").toString(), QStringLiteral("100 g"));
    EXPECT_EQ(macros[2].toMap().value("label").toString(), QStringLiteral("Fat"));
    EXPECT_EQ(details(card), (QStringList{QStringLiteral("Breakfast \u00B7 07:05"), QStringLiteral("Lunch \u00B7 12:40")}));
    ASSERT_EQ(card.value("rows").toList().size(), 2);
    EXPECT_EQ(card.value("rows").toList()[1].toMap().value("trailing").toString(), QStringLiteral("634"));
    EXPECT_EQ(card.value("rows").toList()[0].toMap().value("symbol").toString(), QStringLiteral("cup.and.saucer.fill"));

    const QVariantMap empty = foodCard({}, kLondon, us, HourCycle::TwentyFour);
    EXPECT_EQ(empty.value("calories").toString(), QStringLiteral("0"));
    for (const QVariant &m : empty.value("macros").toList())
        EXPECT_DOUBLE_EQ(m.toMap().value("share").toDouble(), 0);
    EXPECT_TRUE(empty.value("rows").toList().isEmpty());
}

// The effect bars: the scale from the whole list (at least 1), the first four rows, the bar's
// side and colour from the unrounded effect, the number from the rounded one.
namespace {

// A finding whose habit days are `effect` above the days without it.
LifeFinding finding(const char *id, double effect)
{
    LifeFinding f;
    f.id = QString::fromLatin1(id);
    f.title = QStringLiteral("Late meals");
    f.basis = QStringLiteral("12 days with, 30 without");
    f.withMean = 60 + effect;
    f.withoutMean = 60;
    return f;
}

} // namespace

TEST(WhatMoves, BarsAgainstTheLargestEffect)
{
    const struct {
        const char *name;
        QList<LifeFinding> findings;
        QList<double> widths, xs;
        QStringList texts;
        QList<bool> good;
    } cases[] = {
        {"small effects: a scale of 1",
         {finding("a", 0.5), finding("b", -0.4), finding("c", 0)},
         {29.5, 0.4 * 59, 4},
         {61, 59 - 0.4 * 59, 61},
         {QStringLiteral("+1"), QStringLiteral("+0"), QStringLiteral("+0")},
         {true, false, true}},
        {"the fifth finding sets the scale",
         {finding("a", 5), finding("b", -2.5), finding("c", 2.5), finding("d", -0.4), finding("e", -10), finding("f", 3)},
         {29.5, 14.75, 14.75, 4},
         {61, 59 - 14.75, 61, 55},
         {QStringLiteral("+5"), QStringLiteral("\u22123"), QStringLiteral("+3"), QStringLiteral("+0")},
         {true, false, true, false}},
        {"the largest shown draws 59", {finding("a", -8), finding("b", 2)}, {59, 14.75}, {0, 61},
         {QStringLiteral("\u22128"), QStringLiteral("+2")}, {false, true}},
        {"none", {}, {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        const QVariantList rows = whatMoves(c.findings);
        ASSERT_EQ(rows.size(), c.widths.size()) << c.name;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows[i].toMap();
            EXPECT_NEAR(row.value("barWidth").toDouble(), c.widths[i], 1e-9) << c.name << " row " << i;
            EXPECT_NEAR(row.value("barX").toDouble(), c.xs[i], 1e-9) << c.name << " row " << i;
            EXPECT_EQ(row.value("effect").toString(), c.texts[i]) << c.name << " row " << i;
            EXPECT_EQ(row.value("good").toBool(), c.good[i]) << c.name << " row " << i;
        }
    }
}

// The drawn rows: a bar green right of the tick or a softer red left of it, the number in a
// pale green or a pale red.
TEST(WhatMoves, TheCardsColoursFollowTheEffectsSign)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.HealthArea\nWhatMovesCard { width: 600 }", QUrl());
    std::unique_ptr<QObject> card(component.create());
    ASSERT_TRUE(card) << component.errorString().toStdString();
    card->setProperty("rows", whatMoves({finding("up", 5), finding("down", -3)}));
    const auto colour = [&](const char *row, const char *name) {
        QObject *r = test::findIn(card.get(), QStringLiteral("whatMoves_") + QLatin1String(row));
        QObject *item = r ? test::findIn(r, QLatin1String(name)) : nullptr;
        return item ? item->property("color").value<QColor>().name() : QString();
    };
    EXPECT_EQ(colour("up", "effectFill"), QStringLiteral("#4ade80"));
    EXPECT_EQ(colour("down", "effectFill"), QStringLiteral("#f87171"));
    EXPECT_EQ(colour("up", "effectText"), QStringLiteral("#86efac"));
    EXPECT_EQ(colour("down", "effectText"), QStringLiteral("#fca5a5"));
}

namespace {

// A store with `recoveries` recovery values and `nights` sleep values on the days up to today.
struct BentoFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    HealthStore store{std::nullopt, &settings, kLondon};

    void days(int recoveries, int nights, bool highlights = false)
    {
        QList<DailyMetric> values;
        // Fourteen days of resting heart rate, HRV and sleep: three highlights.
        for (int back = 0; highlights && back < 14; ++back)
            values << on(kNow.date().addDays(-back), MetricKind::RestingHR, 50)
                   << on(kNow.date().addDays(-back), MetricKind::Hrv, 60)
                   << on(kNow.date().addDays(-back), MetricKind::Sleep, 7);
        for (int back = 0; back < recoveries; ++back)
            values << on(kNow.date().addDays(-back), MetricKind::Recovery, 60 + back);
        // The sleep values lie long ago: the columns count every one, whatever its age.
        for (int back = 0; back < nights; ++back)
            values << on(kNow.date().addDays(-40 - back), MetricKind::Sleep, 7.5);
        if (!values.isEmpty()) {
            ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(values); }).has_value());
        }
    }
    HealthModel::Services services()
    {
        HealthModel::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        s.now = [] { return kNow; };
        s.settings = &settings;
        return s;
    }
};

bool shows(QObject *root, const char *name)
{
    auto *item = qobject_cast<QQuickItem *>(test::findIn(root, QString::fromLatin1(name)));
    return item && item->isVisible();
}

} // namespace

// The bento's cards stand in for their placeholders once the data is there: seven recovery
// values of the last 30 days for the chart, three sleep values of any age for the columns; the
// outlook row holds the tomorrow card only with a forecast, then two highlights, else three.
TEST(HealthBento, PlaceholdersAndTheOutlookRow)
{
    const struct {
        int recoveries, nights;
        bool chart, columns;
    } grids[] = {{6, 2, false, false}, {7, 3, true, true}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.recoveries);
        BentoFixture f;
        f.days(g.recoveries, g.nights);
        HealthModel model(f.services());
        model.reload();
        ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
        QQmlEngine engine;
        prepareHealthPage(engine);
        QQmlComponent insightsMaker(&engine);
        insightsMaker.setData("import QtQuick\nQtObject { property var forecast: ({}) }", QUrl());
        std::unique_ptr<QObject> insights(insightsMaker.create());
        ASSERT_TRUE(insights);
        std::unique_ptr<QObject> bento = makeView(engine, "HealthBento.qml",
                                                  {{"health", QVariant::fromValue<QObject *>(&model)},
                                                   {"insights", QVariant::fromValue<QObject *>(insights.get())},
                                                   {"width", 1196}});
        ASSERT_TRUE(bento);
        EXPECT_EQ(shows(bento.get(), "recoveryStrainChart"), g.chart);
        EXPECT_EQ(shows(bento.get(), "chartPlaceholder"), !g.chart);
        EXPECT_EQ(shows(bento.get(), "sleepColumns"), g.columns);
        EXPECT_EQ(shows(bento.get(), "sleepPlaceholder"), !g.columns);
        EXPECT_TRUE(shows(bento.get(), "trainingCard"));
        EXPECT_TRUE(shows(bento.get(), "foodCard"));
        // No forecast and no highlight: no outlook row.
        EXPECT_FALSE(shows(bento.get(), "outlookRow"));
        // A forecast alone fills the row.
        insights->setProperty("forecast", QVariantMap{{"value", 70}, {"tips", QStringList{}}});
        QCoreApplication::processEvents();
        ASSERT_TRUE(shows(bento.get(), "outlookRow"));
        auto *tomorrow = qobject_cast<QQuickItem *>(test::findIn(bento.get(), "tomorrowCard"));
        ASSERT_NE(tomorrow, nullptr);
        EXPECT_TRUE(tomorrow->isVisible());
        EXPECT_DOUBLE_EQ(tomorrow->width(), 1196);
    }

    // Three highlights: all three without a forecast, the first two beside the tomorrow card.
    BentoFixture f;
    f.days(7, 0, true);
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_EQ(model.highlights().size(), 3);
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent insightsMaker(&engine);
    insightsMaker.setData("import QtQuick\nQtObject { property var forecast: ({}) }", QUrl());
    std::unique_ptr<QObject> insights(insightsMaker.create());
    std::unique_ptr<QObject> bento = makeView(engine, "HealthBento.qml",
                                              {{"health", QVariant::fromValue<QObject *>(&model)},
                                               {"insights", QVariant::fromValue<QObject *>(insights.get())},
                                               {"width", 1196}});
    ASSERT_TRUE(bento);
    const auto cards = [&] {
        QStringList out;
        auto *row = qobject_cast<QQuickItem *>(test::findIn(bento.get(), "outlookRow"));
        for (QQuickItem *child : row->childItems())
            if (child->isVisible() && child->width() > 0)
                out << child->objectName() + u'@' + QString::number(child->width());
        return out;
    };
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), (QStringList{"highlight_sleep@" + QString::number((1196 - 32) / 3.0),
                                    "highlight_restingHR@" + QString::number((1196 - 32) / 3.0),
                                    "highlight_hrv@" + QString::number((1196 - 32) / 3.0)}));
    insights->setProperty("forecast", QVariantMap{{"value", 70}, {"tips", QStringList{}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(), (QStringList{"tomorrowCard@" + QString::number((1196 - 32) / 3.0),
                                    "highlight_sleep@" + QString::number((1196 - 32) / 3.0),
                                    "highlight_restingHR@" + QString::number((1196 - 32) / 3.0)}));
}

// A page left open overnight: the press the next morning saves nothing for the evening gone by
// and the card offers tonight's again.
TEST_F(WindDownReminder, APressOnTheNextDayReadsTheDayAgain)
{
    HealthStore store{std::nullopt, m_settings.get(), kLondon};
    QDateTime now = kNow;
    HealthModel::Services services;
    services.store = [&store]() -> HealthStore & { return store; };
    services.now = [&now] { return now; };
    services.settings = m_settings.get();
    services.clockHours = [] { return HourCycle::TwentyFour; };
    HealthModel model(services);
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_TRUE(model.windDown().value("available").toBool());
    now = kNow.addDays(1).addSecs(-4 * 3600); // 08:00 the next day
    model.remindWindDown(QStringLiteral("Screens off by 22:00"));
    model.waitForReload();
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return !model.reloading(); }));
    EXPECT_TRUE(tasks().isEmpty());
    EXPECT_FALSE(model.windDown().value("saving").toBool());
    // Pressed again, tonight's is saved.
    model.remindWindDown(QStringLiteral("Screens off by 22:00"));
    ASSERT_TRUE(test::waitUntil([&] { return model.windDown().value("set").toBool(); }));
    const QList<CalendarTask> list = tasks();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].due, m_at.addDays(1));
}
