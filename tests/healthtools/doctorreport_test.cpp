// The doctor's summary: its tables and questions from the store, and the PDF as real readers see
// it (pdfinfo for A4 and the pages, pdftotext for the texts and where they sit, qpdf --check).
#include "healthtools/doctorreport.h"

#include "healthstore/healthstore.h"
#include "healthtoolstest.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

LabMarker marker(const char *key, const char *name, const char *group, double value, const QDateTime &date,
                 std::optional<double> low, std::optional<double> high, const char *unit = "mg/dL")
{
    LabMarker m;
    m.key = QString::fromLatin1(key);
    m.name = QString::fromLatin1(name);
    m.group = QString::fromLatin1(group);
    m.value = value;
    m.unit = QString::fromLatin1(unit);
    m.date = date;
    m.low = low;
    m.high = high;
    return m;
}

void import(HealthStore &store, const QList<LabMarker> &markers)
{
    ASSERT_TRUE(store.importMarkers(markers));
}

DailyMetric metric(MetricKind kind, int daysBack, double value)
{
    return DailyMetric{daysAgo(daysBack, 0), kind, value, QStringLiteral("WHOOP")};
}

QString write(const QByteArray &bytes, const TempFolder &folder)
{
    return folder.write(QStringLiteral("summary.pdf"), bytes);
}

} // namespace

TEST(DoctorSummary, BloodWorkIsOrderedByGroupFlaggedAndShowsThePreviousResult)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QDateTime march24(QDate(2024, 3, 12), QTime(9, 0), kRome);
    import(store, {marker("ldl", "LDL cholesterol", "Lipids", 141, march24, std::nullopt, 115),
                   marker("ldl", "LDL cholesterol", "Lipids", 162, daysAgo(20), std::nullopt, 115),
                   marker("hemoglobin", "Hemoglobin", "Blood count", 11.2, daysAgo(20), 12, 15.5, "g/dL"),
                   marker("crp", "CRP", "Inflammation", 2, daysAgo(20), std::nullopt, std::nullopt, "mg/L"),
                   marker("anti_tpo", "Anti TPO", "Other", 5, daysAgo(20), std::nullopt, 34, "IU/mL"),
                   marker("odd", "Odd test", "Elsewhere", 1, daysAgo(20), 0, 2, "")});
    LabMarker bounded = marker("tsh", "TSH", "Thyroid", 0.01, daysAgo(20), 0.4, 4, "mIU/L");
    bounded.bound = QStringLiteral("<");
    import(store, {bounded});
    const QList<doctor::Section> parts = doctor::sections(store, kNow, kEnglish);
    ASSERT_FALSE(parts.isEmpty());
    const doctor::Section &blood = parts.first();
    EXPECT_EQ(blood.title, QStringLiteral("Blood work \u2014 latest results"));
    QStringList order;
    for (qsizetype i = 1; i < blood.rows.size(); ++i)
        order << blood.rows[i][0];
    EXPECT_EQ(order, (QStringList{QStringLiteral("Hemoglobin"), QStringLiteral("LDL cholesterol"), QStringLiteral("TSH"),
                                  QStringLiteral("CRP"),
                                  QStringLiteral("Anti TPO"), QStringLiteral("Odd test")}));
    EXPECT_EQ(blood.rows[1][1], QStringLiteral("11.2 g/dL L"));
    EXPECT_EQ(blood.rows[2], (QStringList{QStringLiteral("LDL cholesterol"), QStringLiteral("162 mg/dL H"),
                                          QStringLiteral("< 115"), QStringLiteral("141 (Mar 24)"),
                                          QStringLiteral("Feb 13, 2026")}));
    EXPECT_EQ(blood.rows[3][1], QStringLiteral("< 0.01 mIU/L L")) << "a result printed as a bound stays one";
    EXPECT_EQ(blood.rows[4][2], QStringLiteral("\u2014")) << "no bounds, no range";
    EXPECT_EQ(blood.rows[4][3], QStringLiteral("\u2014")) << "one result, no previous";
    EXPECT_EQ(blood.flagged, (QSet<int>{1, 2, 3}));

    const QStringList asked = doctor::questions(store.latestMarkers(), store, kNow, kEnglish);
    EXPECT_EQ(asked, (QStringList{
                         QStringLiteral("Hemoglobin is below the range (11.2 g/dL). Should I recheck it, and when? What "
                                        "would you suggest changing?"),
                         QStringLiteral("LDL cholesterol is above the range (162 mg/dL, up from 141 in Mar 2024). Should "
                                        "I recheck it, and when? What would you suggest changing?"),
                         QStringLiteral("TSH is below the range (< 0.01 mIU/L). Should I recheck it, and when? What would "
                                        "you suggest changing?")}));
}

TEST(DoctorSummary, QuestionsForAnOldTestAndForATestAllInRange)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    EXPECT_EQ(doctor::questions({}, store, kNow, kEnglish),
              QStringList{QStringLiteral("Everything on my last test was in range. Is there anything you'd add next "
                                         "time, for my age and history?")});
    const QList<LabMarker> old{marker("ldl", "LDL cholesterol", "Lipids", 100, daysAgo(400), std::nullopt, 115)};
    EXPECT_EQ(doctor::questions(old, store, kNow, kEnglish),
              QStringList{QStringLiteral("My last blood test was over a year ago. Which tests would be worth doing now?")});
}

TEST(DoctorSummary, MeasuresNeedFiveDaysAndBloodPressureGlucoseTrainingAndSupplementsHaveTheirRows)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    QList<DailyMetric> values;
    for (int d = 1; d <= 5; ++d)
        values << metric(MetricKind::RestingHR, d, 50 + d);   // five: a row
    for (int d = 1; d <= 4; ++d)
        values << metric(MetricKind::Hrv, d, 60);             // four: none
    for (int d = 40; d < 45; ++d)
        values << metric(MetricKind::RestingHR, d, 60);       // five before: the earlier column
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(values); }));
    AppleBatch batch;
    for (int i = 0; i < 24; ++i)
        batch.readings << HealthReading{QString::fromLatin1(kGlucoseReading), daysAgo(2).addSecs(i * 600),
                                        i < 18 ? 100.0 : 180.0, std::nullopt, QStringLiteral("Apple Health")};
    batch.readings << HealthReading{QString::fromLatin1(kBloodPressureReading), daysAgo(3), 130, 80, QStringLiteral("Apple Health")}
                   << HealthReading{QString::fromLatin1(kBloodPressureReading), daysAgo(2), 125, 85, QStringLiteral("Apple Health")}
                   << HealthReading{QString::fromLatin1(kBloodPressureReading), daysAgo(1), 128, std::nullopt,
                                    QStringLiteral("Apple Health")};
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.importAppleHealth(batch, kNow); }));
    QList<Workout> workouts;
    const char *sports[] = {"Run", "Run", "Run", "Ride", "Ride", "Swim", "Yoga", "Row", "Row"};
    for (int i = 0; i < 9; ++i) {
        Workout w;
        w.id = QStringLiteral("w%1").arg(i);
        w.sport = QString::fromLatin1(sports[i]);
        w.start = daysAgo(2 + i * 5, 7);
        w.end = w.start.addSecs(i == 0 ? -600 : 3600);
        w.source = QStringLiteral("WHOOP");
        workouts << w;
    }
    workouts[0].end = workouts[0].start; // no minutes
    ASSERT_TRUE(store.importWorkouts(workouts));
    Supplement taken, stopped;
    taken.name = QStringLiteral("Vitamin D3");
    taken.dose = QStringLiteral("2000 IU");
    taken.started = daysAgo(30);
    stopped.name = QStringLiteral("Iron");
    stopped.started = daysAgo(90);
    stopped.stopped = daysAgo(-10); // even a stop in the future leaves it out
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        Merged m = e.upsertSupplement(taken);
        m += e.upsertSupplement(stopped);
        return m;
    }));

    const QList<doctor::Section> parts = doctor::sections(store, kNow, kEnglish);
    ASSERT_EQ(parts.size(), 3) << "no blood work";
    EXPECT_EQ(parts[0].rows.mid(1),
              (QList<QStringList>{
                  {QStringLiteral("Resting heart rate"), QStringLiteral("53 bpm"), QStringLiteral("60 bpm")},
                  {QStringLiteral("Blood pressure"), QStringLiteral("128/83 mmHg (3 readings)"), QStringLiteral("\u2014")},
                  {QStringLiteral("Glucose (monitor)"), QStringLiteral("75% of the time 70\u2013140 mg/dL"),
                   QStringLiteral("\u2014")}}));
    EXPECT_EQ(parts[1].rows[1], (QStringList{QStringLiteral("1.1"), QStringLiteral("60"),
                                             QStringLiteral("Run \u00D73, Ride \u00D72, Row \u00D72, Swim \u00D71")}))
        << "nine workouts in 56 days; 8 hours over 8 weeks; four sports";
    EXPECT_EQ(parts[2].rows.mid(1), (QList<QStringList>{{QStringLiteral("Vitamin D3"), QStringLiteral("2000 IU"),
                                                         QStringLiteral("Feb 3, 2026")}}));
}

TEST(DoctorSummary, AnEmptyStoreGivesOneA4PageThatReadersAccept)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const auto bytes = doctor::pdf(QStringLiteral("Ada Rossi"), store, kNow, kEnglish);
    ASSERT_TRUE(bytes) << bytes.error().toStdString();
    TempFolder folder;
    const QString path = write(*bytes, folder);
    const auto info = runProgram(QStringLiteral("pdfinfo"), {path});
    if (!info)
        GTEST_FAIL() << "poppler-utils is not installed";
    EXPECT_TRUE(info->contains(QStringLiteral("Pages:           1"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QStringLiteral("595 x 842 pts"))) << info->toStdString();
    const QString text = runProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QString());
    for (const char *shown : {"Health summary", "Ada Rossi \u00B7 prepared Thursday, March 5, 2026", "QUESTIONS TO ASK",
                              "Everything on my last test was in range.", "it doesn't diagnose.",
                              "Page 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("BLOOD WORK")));
    int exit = -1;
    const auto check = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exit);
    if (check) {
        EXPECT_EQ(exit, 0) << check->toStdString();
    }
}

TEST(DoctorSummary, ALongSummaryRunsOverPagesEachNumberedWithNoRowInTheFooter)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    QList<LabMarker> markers;
    for (int i = 0; i < 90; ++i)
        markers << marker(QStringLiteral("test_%1").arg(i).toLatin1().constData(),
                          QStringLiteral("Test %1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(), "Other",
                          i % 3 == 0 ? 9 : 5, daysAgo(10), 1, 8, "U/L");
    import(store, markers);
    const auto bytes = doctor::pdf(QStringLiteral("Ada"), store, kNow, kEnglish);
    ASSERT_TRUE(bytes);
    TempFolder folder;
    const QString path = write(*bytes, folder);
    const auto info = runProgram(QStringLiteral("pdfinfo"), {path});
    if (!info)
        GTEST_FAIL() << "poppler-utils is not installed";
    const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    const int pages = pagesLine.match(*info).captured(1).toInt();
    EXPECT_GE(pages, 3) << info->toStdString();

    // Every page carries its number at the foot, and nothing else reaches into the footer.
    const QString boxes = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}).value_or(QString());
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QStringList pageTexts = boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        bool numbered = false;
        QString previous;
        for (auto it = word.globalMatch(pageTexts[p]); it.hasNext();) {
            const auto m = it.next();
            const double yMin = m.captured(2).toDouble();
            if (yMin >= 805) {
                numbered = numbered || (previous == QLatin1String("Page") && m.captured(5) == QString::number(p + 1));
                EXPECT_GE(m.captured(1).toDouble(), 500) << "only the page number, right-aligned";
            } else {
                EXPECT_LT(m.captured(4).toDouble(), 805) << m.captured(5).toStdString() << " on page " << p + 1;
            }
            previous = m.captured(5);
        }
        EXPECT_TRUE(numbered) << "page " << p + 1;
    }
    const QString text = runProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QString());
    EXPECT_EQ(text.count(QStringLiteral("Should I recheck it")), 30) << "one question per result out of range";
    int exit = -1;
    if (const auto check = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exit)) {
        EXPECT_EQ(exit, 0) << check->toStdString();
    }
}
