// The records' kinds and JSON forms, and the two number texts.
#include "healthstore/healthnumbers.h"
#include "healthstore/healthrecords.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kRome("Europe/Rome");

TEST(HealthKinds, EveryKindIsReadBackFromItsKeyAndTheFlagsAreThoseOfTheTable)
{
    QSet<QString> keys;
    int detail = 0;
    int cumulative = 0;
    for (const MetricKindInfo &k : metricKinds()) {
        keys.insert(metricKey(k.kind));
        EXPECT_EQ(metricKindFromKey(metricKey(k.kind)), k.kind);
        detail += isDetailMeasure(k.kind);
        cumulative += isCumulative(k.kind);
    }
    EXPECT_EQ(keys.size(), kMetricKindCount);
    EXPECT_EQ(detail, 20);
    EXPECT_EQ(cumulative, 8);
    EXPECT_FALSE(metricKindFromKey(QStringLiteral("Steps")));
    EXPECT_FALSE(metricKindFromKey(QStringLiteral("stepz")));
    for (MetricKind k : {MetricKind::Water, MetricKind::Caffeine, MetricKind::Mindful})
        EXPECT_TRUE(isSummedAcrossSources(k));
    EXPECT_FALSE(isSummedAcrossSources(MetricKind::Steps));
    EXPECT_EQ(metricTitle(MetricKind::Vo2max), QStringLiteral("VO₂ max"));
    EXPECT_EQ(metricUnit(MetricKind::WristTemp), QStringLiteral("°C"));
}

// Records that must not decode, and ones that must.
TEST(HealthRecordCodec, RequiredKeysTypesAndKindsDecideWhetherARecordReads)
{
    struct Case {
        const char *what;
        const char *json;
        bool reads;
    };
    const Case metrics[] = {
        {"a complete value", R"({"day":1767225600,"kind":"steps","value":8000,"source":"Fitbit"})", true},
        {"a misspelt kind", R"({"day":1767225600,"kind":"stepz","value":8000,"source":"Fitbit"})", false},
        {"a kind that is no text", R"({"day":1767225600,"kind":6,"value":8000,"source":"Fitbit"})", false},
        {"no source", R"({"day":1767225600,"kind":"steps","value":8000})", false},
        {"a value as text", R"({"day":1767225600,"kind":"steps","value":"8000","source":"Fitbit"})", false},
        {"an unknown key", R"({"day":1767225600,"kind":"steps","value":1,"source":"Fitbit","extra":true})", true},
    };
    for (const Case &c : metrics)
        EXPECT_EQ(json::decode<DailyMetric>(c.json).has_value(), c.reads) << c.what;

    const Case nights[] = {
        {"whole wakeups", R"({"start":1,"end":2,"asleep":7,"source":"WHOOP","wakeups":3})", true},
        {"wakeups of 3.5", R"({"start":1,"end":2,"asleep":7,"source":"WHOOP","wakeups":3.5})", false},
        {"a null optional", R"({"start":1,"end":2,"asleep":7,"source":"WHOOP","deep":null})", true},
    };
    for (const Case &c : nights)
        EXPECT_EQ(json::decode<SleepNight>(c.json).has_value(), c.reads) << c.what;

    EXPECT_FALSE(json::decode<HealthLog>(R"({"kind":"water","value":250,"date":1})"))
        << "a log without an id";
    EXPECT_TRUE(json::decode<HealthLog>(
        R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","kind":"water","value":250,"date":1})"));
}

TEST(HealthRecordCodec, AnAbsentOptionalIsNeitherWrittenNorNull)
{
    Supplement s;
    s.name = QStringLiteral("Vitamin D");
    s.started = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    const QByteArray text = *json::encode(s);
    EXPECT_FALSE(text.contains("stopped")) << text.constData();
    EXPECT_FALSE(text.contains("null")) << text.constData();
    EXPECT_TRUE(text.contains(s.id.toString(QUuid::WithoutBraces).toUpper().toLatin1())) << "ids upper case";
    const auto back = json::decode<Supplement>(text);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->stopped);
    EXPECT_EQ(*back, s);
}

TEST(HealthRecords, ANumberThatIsNotFiniteOrAnInvalidDateMakesARecordUnfit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    EXPECT_TRUE(isFinite(DailyMetric{day, MetricKind::Steps, 1, QStringLiteral("Fitbit")}));
    EXPECT_FALSE(isFinite(DailyMetric{day, MetricKind::Steps, nan, QStringLiteral("Fitbit")}));
    EXPECT_FALSE(isFinite(DailyMetric{QDateTime(), MetricKind::Steps, 1, QStringLiteral("Fitbit")}));
    LabMarker m;
    m.date = day;
    m.high = inf;
    EXPECT_FALSE(isFinite(m));
    Workout w{QStringLiteral("a"), QStringLiteral("Run"), day, day.addSecs(-1), QStringLiteral("WHOOP"), {}, {}, {}, {}, {}, {}};
    EXPECT_FALSE(isFinite(w)) << "ends before it starts";
    w.end = day.addSecs(60);
    w.zones = QList<double>{1, nan};
    EXPECT_FALSE(isFinite(w));
    SleepNight n{day, day.addSecs(3600), 1, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("WHOOP"),
                 std::nullopt, std::nullopt, std::nullopt, inf, std::nullopt, std::nullopt};
    EXPECT_FALSE(isFinite(n));
}

TEST(LabMarkerTexts, RangeAndReportKey)
{
    LabMarker m;
    m.date = QDateTime(QDate(2026, 3, 5), QTime(9, 30), kRome);
    EXPECT_EQ(rangeText(m), QString());
    m.high = 5;
    EXPECT_EQ(rangeText(m), QStringLiteral("< 5"));
    m.low = 3.5;
    m.high = 5.1;
    EXPECT_EQ(rangeText(m), QStringLiteral("3.5–5.1"));
    m.high.reset();
    EXPECT_EQ(rangeText(m), QStringLiteral("> 3.5"));
    m.report = QStringLiteral("Analisi marzo");
    const qint64 midnight = QDate(2026, 3, 5).startOfDay(kRome).toSecsSinceEpoch();
    EXPECT_EQ(reportKey(m, kRome), QString::number(midnight) + QStringLiteral(".0|Analisi marzo"));
    m.report.reset();
    EXPECT_TRUE(reportKey(m, kRome).endsWith(u'|'));
}

TEST(HealthNumberText, Table)
{
    const std::pair<double, const char *> cases[] = {
        {5, "5"},        {5.5, "5.5"},       {0.123, "0.12"},   {9.999, "10"},     {12.34, "12.3"},
        {12.04, "12.0"}, {150.4, "150"},     {250000, "250000"}, {-0.5, "-0.5"},   {-3, "-3"},
        {99999, "99999"}, {0.05, "0.05"},    {2.001, "2"},      {0.125, "0.13"},   {-0.125, "-0.13"},
        {-0.001, "0"},   {100000.4, "100000"}, {-12.35, "-12.4"},
    };
    for (const auto &[x, text] : cases)
        EXPECT_EQ(numberText(x), QString::fromUtf8(text)) << x;
    EXPECT_EQ(numberText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("—"));
    EXPECT_EQ(numberText(std::numeric_limits<double>::infinity()), QStringLiteral("—"));
    const QString huge = numberText(1e300); // written out, never cast to an integer
    EXPECT_EQ(huge.size(), 301) << qPrintable(huge);
    EXPECT_TRUE(huge.startsWith(u'1'));
}

TEST(HealthNumberText, TheDecimalPointIgnoresTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    std::setlocale(LC_NUMERIC, "it_IT.UTF-8");
    EXPECT_EQ(numberText(12.34), QStringLiteral("12.3"));
    EXPECT_EQ(numberText(0.5), QStringLiteral("0.5"));
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);
}

TEST(LabUnitText, Table)
{
    const std::pair<const char *, const char *> cases[] = {
        {"-", ""}, {"", ""}, {"10^3/µL", "×10³/µL"}, {"10^12/L", "×10¹²/L"}, {"10^6/µL", "×10⁶/µL"},
        {"10^9/L", "×10⁹/L"}, {"mg/dL", "mg/dL"}, {"--", "--"}, {"x10^9/L", "×10⁹/L"},
        {"X 10^9/L", "×10⁹/L"}, {"*10^12/L", "×10¹²/L"}, {"×10^3/µL", "×10³/µL"}, {"mmol/L x", "mmol/L x"},
    };
    for (const auto &[unit, text] : cases)
        EXPECT_EQ(unitText(QString::fromUtf8(unit)), QString::fromUtf8(text)) << unit;
}

} // namespace
