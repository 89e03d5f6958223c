#include "ui/chartkitqml.h"

#include "app/colour.h"
#include "app/skeletondate.h"
#include "ui/chartscale.h"
#include "ui/glasscharts.h"

#include <QLocale>

#include <cmath>

namespace mivel {

namespace {

constexpr std::array kStandings{Trend::Standing::Usual, Trend::Standing::Better, Trend::Standing::Worse,
                                Trend::Standing::Above, Trend::Standing::Below};

Trend::Standing standingFrom(const QString &raw)
{
    for (Trend::Standing s : kStandings)
        if (Trend::rawValue(s) == raw)
            return s;
    return Trend::Standing::Usual;
}

std::optional<ValueRange> rangeFrom(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    if (!m.contains(QStringLiteral("low")) || !m.contains(QStringLiteral("high")))
        return std::nullopt;
    return ValueRange{m.value(QStringLiteral("low")).toDouble(), m.value(QStringLiteral("high")).toDouble()};
}

QVariantMap rangeValue(const ValueRange &r)
{
    return {{QStringLiteral("low"), r.low}, {QStringLiteral("high"), r.high}};
}

std::optional<QDateTime> dateFrom(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const QDateTime d = value.toDateTime();
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<DayRange> daysFrom(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    const std::optional<QDateTime> from = dateFrom(m.value(QStringLiteral("from")));
    const std::optional<QDateTime> to = dateFrom(m.value(QStringLiteral("to")));
    if (!from || !to)
        return std::nullopt;
    return DayRange{*from, *to};
}

QVariantMap pointValue(const Trend::Point &p)
{
    return {{QStringLiteral("day"), p.day}, {QStringLiteral("value"), p.value}, {QStringLiteral("average"), p.average}};
}

QVariantMap xy(QPointF p)
{
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

QColor hex(const char *text, double opacity = 1)
{
    QColor c = Color::fromHex(QLatin1String(text));
    c.setAlphaF(float(opacity));
    return c;
}

struct Stage {
    const char *stage, *title, *hex, *detail;
};
constexpr std::array kStages{Stage{"deep", "Deep", "#4F46E5", "body repair"},
                             Stage{"light", "Light", "#60A5FA", "most of the night"},
                             Stage{"rem", "REM", "#7DD3FC", "dreams and memory"},
                             Stage{"awake", "Awake", "#FB923C", "awake in bed"}};

} // namespace

QVariantMap ChartKitQml::trendValue(const Trend &trend)
{
    QVariantList points;
    points.reserve(trend.points.size());
    for (const Trend::Point &p : trend.points)
        points << pointValue(p);
    return {{QStringLiteral("points"), points},
            {QStringLiteral("band"), trend.band ? QVariant(rangeValue(*trend.band)) : QVariant::fromValue(nullptr)},
            {QStringLiteral("median"), trend.median ? QVariant(*trend.median) : QVariant::fromValue(nullptr)},
            {QStringLiteral("standing"), Trend::rawValue(trend.standing)},
            {QStringLiteral("domain"), rangeValue(trend.domain)}};
}

Trend ChartKitQml::trendFrom(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    Trend t;
    for (const QVariant &v : m.value(QStringLiteral("points")).toList()) {
        const QVariantMap p = v.toMap();
        const std::optional<QDateTime> day = dateFrom(p.value(QStringLiteral("day")));
        const double value = p.value(QStringLiteral("value")).toDouble();
        if (!day || !std::isfinite(value))
            continue;
        t.points << Trend::Point{*day, value, p.value(QStringLiteral("average"), value).toDouble()};
    }
    t.band = rangeFrom(m.value(QStringLiteral("band")));
    if (const QVariant median = m.value(QStringLiteral("median")); !median.isNull() && median.isValid())
        t.median = median.toDouble();
    t.standing = standingFrom(m.value(QStringLiteral("standing")).toString());
    t.domain = rangeFrom(m.value(QStringLiteral("domain"))).value_or(ValueRange{-0.5, 1.5});
    return t;
}

QVariantMap ChartKitQml::sparkline(const QVariant &trend, const QVariant &marks, const QVariant &days, double width,
                                   double height, const QVariant &selected, double dotSize) const
{
    QList<LifeMark> lifeMarks;
    for (const QVariant &v : marks.toList()) {
        const QVariantMap m = v.toMap();
        if (const std::optional<QDateTime> day = dateFrom(m.value(QStringLiteral("day"))))
            lifeMarks << LifeMark{*day, m.value(QStringLiteral("symbol")).toString(), m.value(QStringLiteral("lead")).toString()};
    }
    const SparklineGeometry g = SparklineGeometry::make(trendFrom(trend), lifeMarks, daysFrom(days),
                                                        QSizeF(std::max(width, 0.0), std::max(height, 0.0)),
                                                        dateFrom(selected), QDateTime::currentDateTime());
    QVariantList dots;
    QPainterPath dotsPath;
    const double r = std::max(dotSize, 0.0) / 2;
    for (QPointF p : g.dots) {
        dots << xy(p);
        if (r > 0)
            dotsPath.addEllipse(p, r, r);
    }
    QVariantList markList;
    for (const SparklineGeometry::Mark &m : g.marks)
        markList << QVariantMap{{QStringLiteral("x"), m.at.x()}, {QStringLiteral("y"), m.at.y()},
                                {QStringLiteral("symbol"), m.symbol}, {QStringLiteral("lead"), m.lead}};
    const QVariant none = QVariant::fromValue(nullptr);
    return {{QStringLiteral("band"), g.band ? QVariant(QVariantMap{{QStringLiteral("x"), g.band->x()},
                                                                    {QStringLiteral("y"), g.band->y()},
                                                                    {QStringLiteral("width"), g.band->width()},
                                                                    {QStringLiteral("height"), g.band->height()}})
                                            : none},
            {QStringLiteral("medianY"), g.medianY ? QVariant(*g.medianY) : none},
            {QStringLiteral("dots"), dots},
            {QStringLiteral("dotsPath"), GlassCharts::svgPath(dotsPath)},
            {QStringLiteral("averagePath"), GlassCharts::svgPath(g.average)},
            {QStringLiteral("marks"), markList},
            {QStringLiteral("emphasis"), g.emphasis ? QVariant(xy(*g.emphasis)) : none},
            {QStringLiteral("picked"), g.picked}};
}

QVariant ChartKitQml::snap(const QVariant &trend, const QVariant &days, double width, double plotX) const
{
    const Trend t = trendFrom(trend);
    const SparklineGeometry g =
        SparklineGeometry::make(t, {}, daysFrom(days), QSizeF(std::max(width, 0.0), 1), std::nullopt, QDateTime::currentDateTime());
    const std::optional<double> seconds = g.scale.xValueAt(plotX);
    if (!seconds)
        return QVariant::fromValue(nullptr);
    const std::optional<Trend::Point> p = t.nearest(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000))));
    return p ? QVariant(p->day) : QVariant::fromValue(nullptr);
}

double ChartKitQml::dayX(const QVariant &trend, const QVariant &days, double width, const QVariant &day) const
{
    const SparklineGeometry g = SparklineGeometry::make(trendFrom(trend), {}, daysFrom(days), QSizeF(std::max(width, 0.0), 1),
                                                        std::nullopt, QDateTime::currentDateTime());
    const std::optional<QDateTime> d = dateFrom(day);
    return d ? g.scale.xPosition(ChartScale::seconds(*d)) : std::nan("");
}

QVariant ChartKitQml::nearestPoint(const QVariant &trend, const QVariant &day) const
{
    const std::optional<QDateTime> d = dateFrom(day);
    if (!d)
        return QVariant::fromValue(nullptr);
    const std::optional<Trend::Point> p = trendFrom(trend).nearest(*d);
    return p ? QVariant(pointValue(*p)) : QVariant::fromValue(nullptr);
}

int ChartKitQml::nearestIndex(const QVariantList &values, double target) const
{
    QList<double> numbers;
    numbers.reserve(values.size());
    for (const QVariant &v : values) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        numbers << (ok ? d : std::nan(""));
    }
    const std::optional<qsizetype> i = mivel::nearestIndex(numbers, target);
    return i ? int(*i) : -1;
}

double ChartKitQml::bubbleLeft(double x, double width, double bubbleWidth) const
{
    return mivel::bubbleLeft(x, width, bubbleWidth);
}

QString ChartKitQml::standingLabel(const QString &standing) const
{
    return Trend::label(standingFrom(standing));
}

QString ChartKitQml::standingCompact(const QString &standing) const
{
    return Trend::compactLabel(standingFrom(standing));
}

QString ChartKitQml::standingSymbol(const QString &standing) const
{
    return Trend::symbol(standingFrom(standing));
}

QColor ChartKitQml::standingColour(const QString &standing, const QColor &neutral) const
{
    switch (standingFrom(standing)) {
    case Trend::Standing::Better: return good();
    case Trend::Standing::Worse: return caution();
    default: return neutral;
    }
}

QString ChartKitQml::dayMonthLabel(const QDateTime &moment, const QTimeZone &zone, const QLocale &locale)
{
    const QDateTime local = moment.toTimeZone(zone);
    if (const std::optional<QString> text = skeletonText(local.date(), local.time(), "EEEdMMM", locale))
        return *text;
    return locale.toString(local.date(), QStringLiteral("ddd d MMM"));
}

QString ChartKitQml::dayMonthLabel(const QVariant &date) const
{
    const std::optional<QDateTime> d = dateFrom(date);
    return d ? dayMonthLabel(*d, QTimeZone::systemTimeZone(), QLocale()) : QString();
}

QVariantList ChartKitQml::sleepLegendRows(const QStringList &stages) const
{
    const QVariantList all = sleepStages();
    QVariantList cells;
    for (const QString &name : stages)
        for (const QVariant &s : all)
            if (s.toMap().value(QStringLiteral("stage")).toString() == name)
                cells << s;
    QVariantList rows;
    for (qsizetype i = 0; i < cells.size(); i += 2)
        rows << QVariant(cells.mid(i, 2));
    return rows;
}

QColor ChartKitQml::bubbleFill()
{
    return hex("#141418", 0.94);
}

QColor ChartKitQml::bubbleEdge()
{
    return hex("#FFFFFF", 0.12);
}

QColor ChartKitQml::bubbleTitle()
{
    return hex("#A1A1AA");
}

QColor ChartKitQml::bubbleLabel()
{
    return hex("#FFFFFF", 0.55);
}

QColor ChartKitQml::bubbleValue()
{
    return hex("#F4F4F5");
}

QColor ChartKitQml::ringFill()
{
    return hex("#D4D4D8");
}

QColor ChartKitQml::ringEdge()
{
    return hex("#161618");
}

QColor ChartKitQml::rule()
{
    return hex("#FFFFFF", 0.30);
}

QColor ChartKitQml::good()
{
    return hex("#30D158");
}

QColor ChartKitQml::caution()
{
    return hex("#FF9F0A");
}

QColor ChartKitQml::grid()
{
    QColor c = Color::ink(0.12);
    return c;
}

QVariantList ChartKitQml::sleepStages()
{
    QVariantList list;
    for (const Stage &s : kStages)
        list << QVariantMap{{QStringLiteral("stage"), QLatin1String(s.stage)},
                            {QStringLiteral("title"), QLatin1String(s.title)},
                            {QStringLiteral("hex"), QLatin1String(s.hex)},
                            {QStringLiteral("detail"), QLatin1String(s.detail)},
                            {QStringLiteral("colour"), hex(s.hex)}};
    return list;
}

} // namespace mivel
