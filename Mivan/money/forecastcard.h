#pragma once

// What the money forecast card and the flags card show, worked out from the records they are
// given: the title's totals, the five weekly bars, the first six payment rows, the balance line,
// and the flag rows. The QML views only draw these.

#include "money/moneyflags.h"
#include "money/moneywatch.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace mivel::MoneyWatch {

struct ForecastCardView {
    struct Bar {
        double sum = 0;
        double height = 4;     // points: sum × 42 ÷ the chart maximum, at least 4
        double opacity = 0.15; // 0.85 when the week has money going out in the chart currency
        QString label;         // "This week", "+1w" ... "+4w"
    };
    struct Row {
        QString id;
        QString name;
        QString brandId; // a catalogue brand's id, or empty
        QString detail;  // "Wed, Dec 16 · subscription"
        QString amount;  // "—", "€9.99", "≈ €50"
    };

    QString trailing;              // "€120 + $15 going out"; empty without totals
    QString chartCurrency;         // the currency with the largest total
    std::array<Bar, 5> bars;
    QList<Row> rows;               // the first six payments
    bool hasBalance = false;
    QString balanceLine;
};

// The card for `outgoing` (soonest first) and the stored balance at `now`.
[[nodiscard]] ForecastCardView forecastCardView(const QList<Outgoing> &outgoing, const std::optional<Balance> &balance,
                                                const QDateTime &now, const QString &region = QString());

// The kind as the card's rows say it: "subscription", "bill", "expected, from your statements".
[[nodiscard]] QString kindText(Outgoing::Kind kind);

// A day as abbreviated weekday, day and abbreviated month in the current locale ("Wed, Dec 16").
[[nodiscard]] QString shortDayText(const QDateTime &when);

// The symbol of a flag's row: "doc.on.doc.fill", "exclamationmark.circle.fill",
// "arrow.uturn.backward.circle.fill".
[[nodiscard]] QString flagSymbol(Flag::Kind kind);

} // namespace mivel::MoneyWatch
