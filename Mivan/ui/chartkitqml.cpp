#include "ui/chartkitqml.h"

#include "app/colour.h"
#include "ui/chartscale.h"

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

std::optional<QDateTime> ChartKitQml::dateFrom(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const QDateTime d = value.toDateTime();
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<DayRange> ChartKitQml::daysFrom(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    const std::optional<QDateTime> from = dateFrom(m.value(QStringLiteral("from")));
    const std::optional<QDateTime> to = dateFrom(m.value(QStringLiteral("to")));
    if (!from || !to)
        return std::nullopt;
    return DayRange{*from, *to};
}

QList<LifeMark> ChartKitQml::marksFrom(const QVariant &value)
{
    QList<LifeMark> marks;
    for (const QVariant &v : value.toList()) {
        const QVariantMap m = v.toMap();
        if (const std::optional<QDateTime> day = dateFrom(m.value(QStringLiteral("day"))))
            marks << LifeMark{*day, m.value(QStringLiteral("symbol")).toString(), m.value(QStringLiteral("lead")).toString()};
    }
    return marks;
}

QVariantMap ChartKitQml::pointValue(const Trend::Point &p)
{
    return {{QStringLiteral("day"), p.day}, {QStringLiteral("value"), p.value}, {QStringLiteral("average"), p.average}};
}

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

QString ChartKitQml::dayMonthLabel(const QVariant &date) const
{
    const std::optional<QDateTime> d = dateFrom(date);
    return d ? mivel::dayMonthLabel(*d, QTimeZone::systemTimeZone(), QLocale()) : QString();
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
