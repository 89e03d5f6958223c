#include "healthtools/doctorreport.h"

#include "app/skeletondate.h"

#include "healthcoach/bodynumbers.h"
#include "healthcoach/markerlists.h"
#include "healthcoach/markernotes.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"

#include <QBuffer>
#include <QFont>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace mivel::health::doctor {
namespace {

constexpr qint64 kDay = 86400;
const QString kDash = QStringLiteral("\u2014");

QString abbreviatedDate(const QDateTime &when, const QTimeZone &zone, const QLocale &locale)
{
    return formattedDay(when.toTimeZone(zone).date(), DayForm::DayMonthYear, locale);
}

// A result as the lab printed it: "< 0.5" for a result given as a bound.
QString valueText(const LabMarker &marker)
{
    return labValueText(marker);
}

// The second newest result of the marker's test, when there is one.
std::optional<LabMarker> previousOf(const LabMarker &marker, const HealthStore &store)
{
    QList<LabMarker> history = store.markers(marker.key);
    std::ranges::stable_sort(history, {}, &LabMarker::date);
    if (history.size() < 2)
        return std::nullopt;
    return history.at(history.size() - 2);
}

QList<LabMarker> sortedMarkers(QList<LabMarker> markers)
{
    std::ranges::stable_sort(markers, labMarkerReportOrder);
    return markers;
}

struct MeasureRow {
    MetricKind kind;
    const char *title;
    const char *format; // one %1 for the number
    int decimals;
};

constexpr MeasureRow kMeasures[] = {
    {MetricKind::RestingHR, "Resting heart rate", "%1 bpm", 0},
    {MetricKind::Hrv, "HRV", "%1 ms", 0},
    {MetricKind::Sleep, "Sleep", "%1 h a night", 1},
    {MetricKind::Steps, "Steps", "%1 a day", 0},
    {MetricKind::Weight, "Weight", "%1 kg", 1},
    {MetricKind::Recovery, "Recovery", "%1%", 0},
};

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

Section bloodWork(const HealthStore &store, const QLocale &locale)
{
    Section s{QStringLiteral("Blood work \u2014 latest results"),
              {{QStringLiteral("Test"), QStringLiteral("Result"), QStringLiteral("Range"), QStringLiteral("Previous"),
                QStringLiteral("Date")}},
              {150, 100, 90, 105, 70},
              {}};
    for (const LabMarker &m : sortedMarkers(store.latestMarkers())) {
        QString result = valueText(m) + u' ' + unitText(m.unit);
        if (m.low && m.value < *m.low)
            result += QStringLiteral(" L");
        else if (m.high && m.value > *m.high)
            result += QStringLiteral(" H");
        const QString range = rangeText(m);
        QString previous = kDash;
        if (const auto p = previousOf(m, store))
            previous = markerEarlierText(*p, store.zone(), locale);
        if (outOfRange(m))
            s.flagged.insert(int(s.rows.size()));
        s.rows << QStringList{m.name, result, range.isEmpty() ? kDash : range, previous,
                              abbreviatedDate(m.date, store.zone(), locale)};
    }
    return s;
}

Section dailyMeasures(const HealthStore &store, const QDateTime &now)
{
    Section s{QStringLiteral("Daily measures (wearable and Apple Health)"),
              {{QStringLiteral("Measure"), QStringLiteral("Last 30 days"), QStringLiteral("Before that (30\u201390 days)")}},
              {150, 180, 185},
              {}};
    const auto chosen = store.chosen(now);
    for (const MeasureRow &row : kMeasures) {
        const auto last = dailyMean(row.kind, 0, 30, *chosen, now);
        if (!last)
            continue;
        const auto before = dailyMean(row.kind, 30, 90, *chosen, now);
        const QString format = QString::fromUtf8(row.format);
        s.rows << QStringList{QString::fromUtf8(row.title), format.arg(fixed(*last, row.decimals)),
                              before ? format.arg(fixed(*before, row.decimals)) : kDash};
    }

    const QList<HealthReading> pressure =
        store.readings(QString::fromLatin1(kBloodPressureReading), now.addSecs(-30 * kDay), now);
    if (!pressure.isEmpty()) {
        double systolic = 0, diastolic = 0;
        int withSecond = 0;
        for (const HealthReading &r : pressure) {
            systolic += r.value;
            if (r.second) {
                diastolic += *r.second;
                ++withSecond;
            }
        }
        // Without a diastolic value, the systolic mean is said as what it is.
        const QString mean = withSecond > 0
                                 ? QStringLiteral("%1/%2 mmHg").arg(std::lround(systolic / double(pressure.size())))
                                       .arg(std::lround(diastolic / withSecond))
                                 : QStringLiteral("%1 mmHg systolic").arg(std::lround(systolic / double(pressure.size())));
        s.rows << QStringList{QStringLiteral("Blood pressure"),
                              mean + QStringLiteral(" (%1 readings)").arg(pressure.size()), kDash};
    }
    if (const auto share = glucoseTimeInRange(
            store.readings(QString::fromLatin1(kGlucoseReading), now.addSecs(-14 * kDay), now)))
        s.rows << QStringList{QStringLiteral("Glucose (monitor)"),
                              QStringLiteral("%1% of the time 70\u2013140 mg/dL").arg(std::lround(*share * 100)), kDash};
    return s;
}

Section trainingWeeks(const HealthStore &store, const QDateTime &now)
{
    Section s{QStringLiteral("Training \u2014 last 8 weeks"),
              {{QStringLiteral("Sessions a week"), QStringLiteral("Minutes a week"), QStringLiteral("Mostly")}},
              {120, 120, 275},
              {}};
    const auto chosen = store.chosen(now);
    const QDateTime from = now.addSecs(-56 * kDay);
    QList<Workout> recent;
    double minutes = 0;
    for (const Workout &w : chosen->workouts) {
        if (w.start <= from)
            continue;
        recent << w;
        minutes += std::max<double>(0, double(w.start.secsTo(w.end)) / 60.0);
    }
    const qsizetype count = recent.size();
    if (count == 0)
        return s;
    // By count, sports met as often in string order.
    const QMap<QString, QList<Workout>> bySport = workoutsBySport(recent);
    QList<std::pair<QString, QList<Workout>>> sports;
    for (auto it = bySport.cbegin(); it != bySport.cend(); ++it)
        sports << std::pair{it.key(), it.value()};
    sportsByCount(sports);
    QStringList mostly;
    for (qsizetype i = 0; i < sports.size() && i < 4; ++i)
        mostly << sports[i].first + QStringLiteral(" \u00D7") + QString::number(sports[i].second.size());
    s.rows << QStringList{fixed(count * 0.125, 1), QString::number(qint64(std::trunc(minutes * 0.125))),
                          mostly.join(QStringLiteral(", "))};
    return s;
}

Section supplementsTaken(const HealthStore &store, const QLocale &locale)
{
    Section s{QStringLiteral("Supplements"),
              {{QStringLiteral("Name"), QStringLiteral("Dose"), QStringLiteral("Since")}},
              {200, 150, 165},
              {}};
    for (const Supplement &sup : store.supplements())
        if (!sup.stopped)
            s.rows << QStringList{sup.name, sup.dose.value_or(kDash), abbreviatedDate(sup.started, store.zone(), locale)};
    return s;
}

// ---- drawing

const QColor kInk = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
const QColor kGrey = QColor::fromRgbF(0.45f, 0.45f, 0.45f);
const QColor kAccent = QColor::fromRgbF(0.42f, 0.27f, 0.85f);
const QColor kAlarm = QColor::fromRgbF(0.78f, 0.15f, 0.15f);
const QColor kHairline = QColor::fromRgbF(0.85f, 0.85f, 0.85f);

QFont font(double size, QFont::Weight weight)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

class Pages
{
public:
    Pages(QPdfWriter &writer, QPainter &painter)
        : m_writer(writer)
        , m_painter(painter)
    {
        number();
    }

    double y = 116;
    bool failed = false;

    void breakIfPast(double needed)
    {
        if (y + needed <= 800)
            return;
        if (!m_writer.newPage()) {
            failed = true;
            return;
        }
        ++m_page;
        number();
        y = 40;
    }

    void text(const QRectF &box, const QString &text, const QFont &f, const QColor &colour, int flags = 0)
    {
        m_painter.setFont(f);
        m_painter.setPen(colour);
        m_painter.drawText(box, flags | Qt::TextWordWrap | Qt::AlignTop, text);
    }

    void fill(const QRectF &box, const QColor &colour) { m_painter.fillRect(box, colour); }

private:
    void number()
    {
        text(QRectF(40, 812, 515, 20), QStringLiteral("Page %1").arg(m_page), font(8, QFont::Normal), kGrey,
             Qt::AlignRight);
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    int m_page = 1;
};

} // namespace

bool outOfRange(const LabMarker &marker)
{
    return outsideRange(marker);
}

QList<Section> sections(const HealthStore &store, const QDateTime &now, const QLocale &locale)
{
    QList<Section> all;
    for (Section s : {bloodWork(store, locale), dailyMeasures(store, now), trainingWeeks(store, now),
                      supplementsTaken(store, locale)})
        if (s.rows.size() > 1)
            all << std::move(s);
    return all;
}

QStringList questions(const QList<LabMarker> &latest, const HealthStore &store, const QDateTime &now,
                      const QLocale &locale)
{
    QList<LabMarker> off;
    for (const LabMarker &m : latest)
        if (outOfRange(m))
            off << m;
    off = labMarkersByName(std::move(off));
    QStringList asked;
    for (const LabMarker &m : off) {
        QString q = m.name + QStringLiteral(" is ") + (m.low && m.value < *m.low ? QStringLiteral("below") : QStringLiteral("above"))
                    + QStringLiteral(" the range (") + valueText(m) + u' ' + unitText(m.unit);
        if (const auto p = previousOf(m, store))
            q += markerTrendText(*p, m, store.zone(), locale);
        q += QStringLiteral("). Should I recheck it, and when? What would you suggest changing?");
        asked << q;
    }
    if (!latest.isEmpty()) {
        const auto newest = std::ranges::max(latest, {}, &LabMarker::date);
        if (newest.date < now.addSecs(-365 * kDay))
            asked << QStringLiteral("My last blood test was over a year ago. Which tests would be worth doing now?");
    }
    if (asked.isEmpty())
        asked << QStringLiteral(
            "Everything on my last test was in range. Is there anything you'd add next time, for my age and history?");
    return asked;
}

std::expected<QByteArray, QString> pdf(const QString &patient, const HealthStore &store, const QDateTime &now,
                                       const QLocale &locale)
{
    const QList<Section> parts = sections(store, now, locale);
    const QStringList asked = questions(store.latestMarkers(), store, now, locale);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::unexpected(QStringLiteral("the summary couldn't be drawn in memory"));
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setCreator(QStringLiteral("Mivel"));
        QPainter painter;
        if (!painter.begin(&writer))
            return std::unexpected(QStringLiteral("the PDF couldn't be started"));
        Pages pages(writer, painter);

        pages.text(QRectF(40, 40, 515, 40), QStringLiteral("Health summary"), font(22, QFont::Bold), kInk);
        pages.text(QRectF(40, 70, 515, 60),
                   patient + QStringLiteral(" \u00B7 prepared ")
                       + locale.toString(now.toTimeZone(store.zone()).date(), QLocale::LongFormat)
                       + QStringLiteral(" by Mivel from personal records (lab reports, wearable and Apple Health data)."),
                   font(9.5, QFont::Normal), kGrey);
        pages.fill(QRectF(40, 100, 515, 1.2), kAccent);
        pages.y = 116;

        for (const Section &s : parts) {
            pages.breakIfPast(60);
            pages.text(QRectF(40, pages.y, 515, 20), s.title.toUpper(), font(9, QFont::Bold), kAccent);
            pages.y += 18;
            for (qsizetype r = 0; r < s.rows.size(); ++r) {
                pages.breakIfPast(18);
                double x = 40;
                const bool header = r == 0;
                const bool flagged = s.flagged.contains(int(r));
                for (qsizetype c = 0; c < s.rows[r].size() && c < s.widths.size(); ++c) {
                    QFont f = header ? font(8.5, QFont::DemiBold)
                                     : font(9.5, c == 0 || (flagged && c == 1) ? QFont::Medium : QFont::Normal);
                    const QColor colour = header ? kGrey : flagged && c == 1 ? kAlarm : kInk;
                    pages.text(QRectF(x, pages.y, s.widths[c] - 6, 60), s.rows[r][c], f, colour);
                    x += s.widths[c];
                }
                if (header) {
                    pages.y += 15;
                    pages.fill(QRectF(40, pages.y - 3, 515, 0.6), kHairline);
                } else {
                    pages.y += 16;
                }
            }
            pages.y += 14;
        }

        pages.breakIfPast(80);
        pages.text(QRectF(40, pages.y, 515, 20), QStringLiteral("QUESTIONS TO ASK"), font(9, QFont::Bold), kAccent);
        pages.y += 18;
        for (const QString &q : asked) {
            pages.breakIfPast(34);
            pages.text(QRectF(42, pages.y, 12, 20), QStringLiteral("\u2022"), font(10, QFont::Normal), kInk);
            pages.text(QRectF(54, pages.y, 500, 60), q, font(10, QFont::Normal), kInk);
            pages.y += 30;
        }
        pages.y += 8;
        pages.breakIfPast(30);
        pages.text(QRectF(40, pages.y, 515, 60),
                   QStringLiteral("H / L: above / below the lab's reference range. Values as printed on the reports; "
                                  "daily measures from consumer devices. This summary describes, it doesn't diagnose."),
                   font(8, QFont::Normal), kGrey);
        if (pages.failed) {
            painter.end();
            return std::unexpected(QStringLiteral("a new page couldn't be started"));
        }
        if (!painter.end())
            return std::unexpected(QStringLiteral("the PDF couldn't be finished"));
    }
    buffer.close();
    if (bytes.isEmpty() || !bytes.startsWith("%PDF"))
        return std::unexpected(QStringLiteral("the PDF came out empty"));
    return bytes;
}

} // namespace mivel::health::doctor
