#include "money/billnotices.h"

#include "money/moneywatch.h"

#include "app/skeletondate.h"


#include <limits>
#include <memory>

namespace mivel {

namespace {

QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &p : parts)
        if (!p.isEmpty())
            present << p;
    return present.join(QStringLiteral(" \u00B7 "));
}

QDateTime endOfToday(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date(), QTime(0, 0)).addSecs(86400);
}

QDateTime dueOrPast(const Bill &b)
{
    return b.due.value_or(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2));
}

} // namespace

QString BillNoticeTexts::amount(const Bill &bill) const
{
    if (!bill.amount)
        return {};
    const QString currency = bill.currency && !bill.currency->trimmed().isEmpty() ? *bill.currency : homeCurrency;
    return moneyString(*bill.amount, currency, QString(), locale);
}

QString BillNoticeTexts::day(const QDateTime &when) const
{
    if (!when.isValid())
        return {};
    return mediumDayText(when.toLocalTime().date(), locale);
}

BillNotice newBillNotice(const Bill &bill, const BillNoticeTexts &texts)
{
    BillNotice n;
    n.key = QStringLiteral("bill.new|") + bill.key();
    n.kind = BillNotice::Kind::Info;
    n.title = bill.payee + QStringLiteral(" bill added");
    n.body = joined({texts.amount(bill), bill.due ? QStringLiteral("due ") + texts.day(*bill.due) : QString(),
                     bill.autopay == true ? QStringLiteral("direct debit") : QString()});
    return n;
}

QList<BillNotice> dueBillNotices(const std::vector<Bill> &listed, const QDateTime &now,
                                 std::span<const BillExpense> expenses, const BillNoticeTexts &texts)
{
    QList<BillNotice> notices;
    for (const Bill &bill : listed) {
        if (bill.isPaid())
            continue;
        const BillDueState state = bill.dueState(now, expenses);
        const QString key = bill.key();
        const QString amount = texts.amount(bill);
        BillNotice n;
        switch (state.kind) {
        case BillDueState::Kind::DueIn:
            if (state.days <= 1) {
                n.key = QStringLiteral("bill.1|") + key;
                n.title = bill.payee + QStringLiteral(" bill due ")
                    + (state.days == 0 ? QStringLiteral("today") : QStringLiteral("tomorrow"));
                n.body = amount.isEmpty() ? QStringLiteral("Mark it paid in Life once it's done.")
                                          : amount + QStringLiteral(". Mark it paid in Life once it's done.");
                n.urgent = true;
                n.validUntil = endOfToday(now);
            } else if (state.days <= 3) {
                n.key = QStringLiteral("bill.3|") + key;
                n.title = bill.payee + QStringLiteral(" bill due in ") + QString::number(state.days)
                    + QStringLiteral(" days");
                n.body = joined({amount, bill.due ? QStringLiteral("due ") + texts.day(*bill.due) : QString()});
                n.validUntil = endOfToday(now);
            }
            break;
        case BillDueState::Kind::Overdue:
            if (state.days <= kLateNoticeDays) {
                n.key = QStringLiteral("bill.late|") + key;
                n.title = bill.payee + QStringLiteral(" bill looks unpaid");
                n.body = QStringLiteral("It was due ") + QString::number(state.days)
                    + (state.days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"))
                    + QStringLiteral(" ago and no payment showed up. If it's paid, mark it in Life.");
            }
            break;
        case BillDueState::Kind::DirectDebit: {
            // The bill of the same payee before this one, whatever its status.
            const Bill *last = nullptr;
            for (const Bill &other : listed) {
                if (other.id == bill.id || other.payeeIdentity() != bill.payeeIdentity())
                    continue;
                if (!(dueOrPast(other) < dueOrPast(bill)))
                    continue;
                if (!last || dueOrPast(other) > dueOrPast(*last))
                    last = &other;
            }
            if (bill.amount && last && last->amount && *last->amount > 0
                && *bill.amount > kHigherThanUsual * *last->amount) {
                Bill previous = *last;
                previous.currency = bill.currency;
                n.key = QStringLiteral("bill.high|") + key;
                n.title = bill.payee + QStringLiteral("'s bill is higher than usual");
                n.body = amount + QStringLiteral(", up from ") + texts.amount(previous)
                    + QStringLiteral(" last time. It's paid by direct debit")
                    + (bill.due ? QStringLiteral(" on ") + texts.day(*bill.due) : QString()) + QStringLiteral(".");
                n.prompt = BillNotice::kWhyHigher;
            }
            break;
        }
        case BillDueState::Kind::Paid:
        case BillDueState::Kind::WasDuePaid:
        case BillDueState::Kind::NoDueDate:
            break;
        }
        if (!n.key.isEmpty())
            notices << n;
    }
    return notices;
}

void tellNewBills(const std::vector<Bill> &added, const QDateTime &now, const BillNoticeTexts &texts,
                  const BillNoticeSink &sink)
{
    if (!sink)
        return;
    for (const Bill &bill : added) {
        if (bill.due && *bill.due < now)
            continue;
        if (sink.post(newBillNotice(bill, texts), now))
            sink.deliver(now);
    }
}

} // namespace mivel
