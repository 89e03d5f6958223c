#include "money/forecastcard.h"

#include "app/skeletondate.h"
#include "money/bills.h"
#include "money/brands.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace mivel::MoneyWatch {

namespace {

constexpr int kRows = 6;
constexpr double kBarSpan = 42;
constexpr double kLowestBar = 4;

} // namespace

QString kindText(Outgoing::Kind kind)
{
    switch (kind) {
    case Outgoing::Kind::Subscription:
        return QStringLiteral("subscription");
    case Outgoing::Kind::Bill:
        return QStringLiteral("bill");
    case Outgoing::Kind::Expected:
        return QStringLiteral("expected, from your statements");
    }
    return {};
}

QString shortDayText(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    const QDateTime local = when.toLocalTime();
    return skeletonText(local.date(), local.time(), "EEEdMMM", QLocale())
        .value_or(QLocale().toString(local.date(), QStringLiteral("ddd d MMM")));
}

QString flagSymbol(Flag::Kind kind)
{
    switch (kind) {
    case Flag::Kind::Twice:
        return QStringLiteral("doc.on.doc.fill");
    case Flag::Kind::FirstLarge:
        return QStringLiteral("exclamationmark.circle.fill");
    case Flag::Kind::Refund:
        return QStringLiteral("arrow.uturn.backward.circle.fill");
    }
    return {};
}

ForecastCardView forecastCardView(const QList<Outgoing> &outgoing, const std::optional<Balance> &balance,
                                  const QDateTime &now, const QString &region)
{
    ForecastCardView view;
    const QList<std::pair<QString, double>> sums = totals(outgoing);
    if (!sums.isEmpty()) {
        QStringList parts;
        for (const auto &[currency, total] : sums)
            parts << moneyString(total, currency, region);
        view.trailing = parts.join(QStringLiteral(" + ")) + QStringLiteral(" going out");
        view.chartCurrency = sums.first().first;
    }

    // Five weeks of whole calendar days from the start of today.
    const QDate start = now.toLocalTime().date();
    for (int n = 0; n < 5; ++n) {
        ForecastCardView::Bar &bar = view.bars[size_t(n)];
        bar.label = n == 0 ? QStringLiteral("This week") : QStringLiteral("+%1w").arg(n);
        if (view.chartCurrency.isEmpty())
            continue;
        const QDateTime from = start.addDays(7 * n).startOfDay();
        const QDateTime to = start.addDays(7 * (n + 1)).startOfDay();
        for (const Outgoing &p : outgoing)
            if (p.currency == view.chartCurrency && p.date >= from && p.date < to)
                bar.sum += p.amount.value_or(0);
    }
    double highest = 1;
    for (const auto &bar : view.bars)
        highest = std::max(highest, bar.sum);
    for (auto &bar : view.bars) {
        bar.height = std::max(kLowestBar, bar.sum * kBarSpan / highest);
        bar.opacity = bar.sum > 0 ? 0.85 : 0.15;
    }

    for (qsizetype i = 0; i < std::min<qsizetype>(kRows, outgoing.size()); ++i) {
        const Outgoing &p = outgoing[i];
        ForecastCardView::Row row;
        row.id = p.id;
        row.name = p.name;
        if (p.brand && Brand::withID(*p.brand))
            row.brandId = *p.brand;
        else if (const auto brand = Brand::match(p.name))
            row.brandId = brand->id;
        row.detail = shortDayText(p.date) + QStringLiteral(" · ") + kindText(p.kind);
        if (!p.amount)
            row.amount = QStringLiteral("—");
        else
            row.amount = (p.kind == Outgoing::Kind::Expected ? QStringLiteral("≈ ") : QString())
                + moneyString(*p.amount, p.currency, region);
        view.rows.append(row);
    }

    view.hasBalance = balance.has_value();
    if (balance) {
        const double left = leftAfter(outgoing, balance, region).value_or(balance->amount);
        view.balanceLine = QStringLiteral("About ") + moneyString(left, balance->currency, region)
            + QStringLiteral(" left after this, from the ")
            + (balance->source == QLatin1String("you") ? QStringLiteral("balance you set")
                                                       : QStringLiteral("statement's balance"))
            + QStringLiteral(" on ") + mediumDateText(balance->date);
    } else {
        view.balanceLine = QStringLiteral("Add a statement with a closing balance, or set it, to see what's left.");
    }
    return view;
}

} // namespace mivel::MoneyWatch
