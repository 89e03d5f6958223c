#pragma once

// The chart kit's model: one metric's daily values as a small trend chart shows them. One point
// per day of the chosen range with the day's value and a rolling average, the usual band (the
// middle half of the 30 days before the latest value) and its median, where the latest value
// stands against the band, and the value axis. Plain values, pure functions of their inputs;
// safe on any thread.

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel {

// A closed range of moments, both ends included.
struct DayRange {
    QDateTime from;
    QDateTime to;

    [[nodiscard]] bool contains(const QDateTime &moment) const { return moment >= from && moment <= to; }
    bool operator==(const DayRange &) const = default;
};

// The day ranges the charts offer; the value is the number of days shown.
enum class ChartRange { Week = 7, Month = 30, Quarter = 90 };

// From the start of the day (days − 1) calendar days before `moment`'s day to the last second
// of `moment`'s day, in `zone` (a week: that day and the six before it).
[[nodiscard]] DayRange chartDays(ChartRange range, const QDateTime &moment, const QTimeZone &zone);

// `moment` moved by `days` calendar days in `zone`, keeping its time of day.
[[nodiscard]] QDateTime addCalendarDays(const QDateTime &moment, int days, const QTimeZone &zone);

// A closed range of values.
struct ValueRange {
    double low = 0;
    double high = 0;
    bool operator==(const ValueRange &) const = default;
};

struct Trend {
    enum class Standing { Usual, Better, Worse, Above, Below };

    struct Entry {
        QDateTime day;
        double value = 0;
    };
    struct Point {
        QDateTime day;
        double value = 0;
        double average = 0; // the rolling average ending on that day
        bool operator==(const Point &) const = default;
    };

    QList<Point> points; // one per entry inside the range, in day order
    std::optional<ValueRange> band; // 25th to 75th percentile of the baseline
    std::optional<double> median;   // present exactly when band is
    Standing standing = Standing::Usual;
    ValueRange domain{-0.5, 1.5};

    bool operator==(const Trend &) const = default;

    // Entries in any order (those whose value isn't finite are left out); `range` none: every
    // entry is a point. The average of an entry is the mean of every entry (inside the range
    // or not) from the start of its day (window − 1) days earlier through its own day, counted
    // by entry. The baseline is every entry but the last one from 30 days before the last
    // one's day on; with fewer than 7 there is no band. `higherIsBetter` none: a kind with no
    // better side (above/below rather than better/worse).
    [[nodiscard]] static Trend make(QList<Entry> series, const std::optional<DayRange> &range,
                                    std::optional<bool> higherIsBetter, int window, const QTimeZone &zone);
    // The point closest in time to `moment`, the earlier one on a tie; none without points.
    [[nodiscard]] std::optional<Point> nearest(const QDateTime &moment) const;
    // The linear-interpolation quantile (numpy's default): 0 for no values.
    [[nodiscard]] static double quantile(QList<double> values, double fraction);
    // "Usual", "Better than usual", "Worse than usual", "Above usual", "Below usual".
    [[nodiscard]] static QString label(Standing standing);
    // The pill's short words: "Usual", "Better", "Worse", "Higher", "Lower".
    [[nodiscard]] static QString compactLabel(Standing standing);
    // The pill's symbol: "equal", "arrow.up.right", "arrow.down.right", "arrow.up", "arrow.down".
    [[nodiscard]] static QString symbol(Standing standing);
    [[nodiscard]] static QString rawValue(Standing standing); // "usual", "better", ...
};

// The short date label of chart bubbles and lists: abbreviated weekday, day and abbreviated
// month in `locale`'s order for the day of `moment` in `zone` ("Wed 5 Mar" in British English).
[[nodiscard]] QString dayMonthLabel(const QDateTime &moment, const QTimeZone &zone, const QLocale &locale);

// A day on which a habit the insights linked to the metric happened, drawn along a chart's top.
struct LifeMark {
    QDateTime day;
    QString symbol;
    QString lead; // "After late dinners"
    bool operator==(const LifeMark &) const = default;
};

} // namespace mivel

// A view takes a trend as it is (QVariant::fromValue), without turning it into a map first.
Q_DECLARE_METATYPE(mivel::Trend)
