#include "life/page/lifepagetexts.h"

#include "app/skeletondate.h"

#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <QFileInfo>

#include <algorithm>

namespace mivel::lifepage {

namespace {

constexpr int kMerchants = 7;
constexpr int kLatest = 30;

QColor fallbackViolet()
{
    return QColor(0xA7, 0x8B, 0xFA);
}

QString dayAndMonth(const QDateTime &when, const QLocale &locale)
{
    return formattedDay(when.toLocalTime().date(), DayForm::DayMonth, locale);
}

} // namespace

QList<MerchantRow> merchantRows(const MoneySummary &month, const QList<Expense> &recent)
{
    QList<MerchantRow> rows;
    const double scale = month.merchants.isEmpty() ? 1 : std::max(1.0, month.merchants.first().spent);
    for (qsizetype i = 0; i < month.merchants.size() && i < kMerchants; ++i) {
        const MoneySummary::MerchantLine &m = month.merchants[i];
        MerchantRow row;
        row.name = m.name;
        row.tint = fallbackViolet();
        for (const Expense &e : recent)
            if (e.merchant == m.name) {
                row.tint = QColor(categoryHex(e.category));
                break;
            }
        row.detail = m.count == 1 ? QStringLiteral("Once") : QString::number(m.count) + QStringLiteral(" times");
        row.amount = formatMoney(m.spent, month.currency);
        row.share = m.spent / scale;
        rows.append(row);
    }
    return rows;
}

QList<PaymentRow> latestRows(const QList<Expense> &recent, const QLocale &locale)
{
    QList<PaymentRow> rows;
    for (qsizetype i = 0; i < recent.size() && i < kLatest; ++i) {
        const Expense &e = recent[i];
        PaymentRow row;
        row.id = e.id.toString(QUuid::WithoutBraces);
        row.name = e.merchant;
        row.tint = QColor(categoryHex(e.category));
        row.detail = categoryTitle(e.category) + QStringLiteral(" · ") + dayAndMonth(e.date, locale);
        row.positive = e.amount > 0;
        const QString text = moneyString(e.amount, e.currency, QString(), locale);
        row.amount = row.positive ? QStringLiteral("+") + text : text;
        rows.append(row);
    }
    return rows;
}

QString latestNote(const QList<Expense> &recent)
{
    return QString::number(recent.size()) + QStringLiteral(" recent");
}

QList<StatementRow> statementRows(const QList<MoneyStore::Source> &sources, const QLocale &locale)
{
    QList<StatementRow> rows;
    for (const MoneyStore::Source &s : sources) {
        StatementRow row;
        row.source = s.source;
        row.fileName = QFileInfo(s.source).fileName();
        if (row.fileName.isEmpty())
            row.fileName = s.source;
        row.count = s.count;
        row.detail = QString::number(s.count) + QStringLiteral(" payments · up to ") + mediumDateText(s.last, locale);
        rows.append(row);
    }
    return rows;
}

QString statementsDetail(const QList<MoneyStore::Source> &sources)
{
    return QString::number(sources.size()) + QStringLiteral(" on this computer");
}

} // namespace mivel::lifepage
