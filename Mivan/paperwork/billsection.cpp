#include "paperwork/billsection.h"

#include "app/skeletondate.h"

#include "money/bills.h"
#include "money/moneywatch.h"

#include <QTimeZone>

#include <algorithm>
#include <map>

namespace mivel {

namespace {

const QDateTime &farPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, QTimeZone::utc());
    return past;
}

const QDateTime &farFuture()
{
    static const QDateTime future = QDateTime::fromSecsSinceEpoch(64'092'211'200LL, QTimeZone::utc());
    return future;
}

bool isPaid(const Bill &b)
{
    return b.status == Bill::Status::Paid;
}

QDateTime paidDate(const Bill &b)
{
    return b.paidOn ? *b.paidOn : b.due ? *b.due : farPast();
}

QVariantMap asMap(const BillCardView &v)
{
    return {{QStringLiteral("id"), v.id},           {QStringLiteral("payee"), v.payee},
            {QStringLiteral("subtitle"), v.subtitle}, {QStringLiteral("ambiguousDate"), v.ambiguousDate},
            {QStringLiteral("pillText"), v.pillText}, {QStringLiteral("pillSymbol"), v.pillSymbol},
            {QStringLiteral("pillTint"), v.pillTint}, {QStringLiteral("amount"), v.amount},
            {QStringLiteral("hint"), v.hint},         {QStringLiteral("source"), v.source},
            {QStringLiteral("sourceSymbol"), v.sourceSymbol}, {QStringLiteral("canMarkPaid"), v.canMarkPaid},
            {QStringLiteral("hasFile"), v.hasFile},   {QStringLiteral("evidence"), v.evidence}};
}

} // namespace

BillPill billPill(const BillDueState &state)
{
    using K = BillDueState::Kind;
    switch (state.kind) {
    case K::DueIn:
        return state.days > 3 ? BillPill{QStringLiteral("calendar"), QStringLiteral("#64748B")}
                              : BillPill{QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("#F97316")};
    case K::Overdue:
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("#EF4444")};
    case K::Paid:
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("#10B981")};
    case K::DirectDebit:
        return {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("#6366F1")};
    case K::WasDuePaid:
        return {QStringLiteral("questionmark.circle.fill"), QStringLiteral("#F59E0B")};
    case K::NoDueDate:
        return {QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("#64748B")};
    }
    return {};
}

std::vector<Bill> openBillsOf(const std::vector<Bill> &bills)
{
    std::vector<Bill> open;
    for (const Bill &b : bills)
        if (!isPaid(b))
            open.push_back(b);
    std::stable_sort(open.begin(), open.end(),
                     [](const Bill &a, const Bill &b) { return a.due.value_or(farFuture()) < b.due.value_or(farFuture()); });
    return open;
}

std::vector<Bill> recentlyPaidOf(const std::vector<Bill> &bills, const QDateTime &now)
{
    std::vector<Bill> paid;
    const QDateTime since = now.addSecs(-5'184'000);
    for (const Bill &b : bills)
        if (isPaid(b) && paidDate(b) > since)
            paid.push_back(b);
    std::stable_sort(paid.begin(), paid.end(), [](const Bill &a, const Bill &b) { return paidDate(a) > paidDate(b); });
    return paid;
}

QString billsSummary(const std::vector<Bill> &dueSoon, const QString &homeCurrency)
{
    if (dueSoon.empty())
        return QStringLiteral("Found in your mail and files, kept on this computer");
    std::map<QString, double> totals; // by the currency text as stored
    for (const Bill &b : dueSoon)
        if (b.amount)
            totals[b.currency.value_or(homeCurrency)] += *b.amount;
    QStringList texts;
    for (const auto &[currency, sum] : totals)
        texts << moneyString(sum, currency);
    std::sort(texts.begin(), texts.end());
    const QString prefix = texts.isEmpty() ? QString() : texts.join(QStringLiteral(" + ")) + QStringLiteral(" due in 30 days · ");
    return prefix + QString::number(dueSoon.size()) + QStringLiteral(" to pay");
}

BillCardView billCardView(const Bill &b, const QDateTime &now, std::span<const BillExpense> expenses,
                          const QString &homeCurrency, const QLocale &locale)
{
    BillCardView v;
    v.id = b.id.toString(QUuid::WithoutBraces);
    v.payee = b.payee;
    QStringList parts;
    if (b.due)
        parts << formattedDay(b.due->toLocalTime().date(), DayForm::WeekdayDayMonth, locale);
    if (const std::optional<QString> ref = b.usableRef())
        parts << QStringLiteral("Invoice ") + *ref;
    v.subtitle = parts.isEmpty() ? QStringLiteral("Bill") : parts.join(QStringLiteral(" · "));
    v.ambiguousDate = b.ambiguousDate == true;
    const BillDueState state = b.dueState(now, expenses);
    v.pillText = state.text();
    const BillPill pill = billPill(state);
    v.pillSymbol = pill.symbol;
    v.pillTint = pill.tint;
    v.amount = b.amount ? moneyString(*b.amount, b.currency.value_or(homeCurrency)) : QString();
    if (v.amount.isEmpty())
        v.amount = QStringLiteral("—");
    // A direct debit past its day reads "Paid" as a marked bill does: neither is left to pay.
    const bool settled = state.kind == BillDueState::Kind::Paid;
    if (!settled && b.paidHint)
        v.hint = *b.paidHint;
    if (b.evidence && !b.evidence->isEmpty()) {
        v.source = *b.evidence;
        v.sourceSymbol = b.source == QLatin1String("file") ? QStringLiteral("doc") : QStringLiteral("envelope");
    }
    v.canMarkPaid = !settled;
    v.hasFile = b.file.has_value() && !b.file->isEmpty();
    v.evidence = b.evidence.value_or(QString());
    return v;
}

std::vector<BillSubscription> billSubscriptionsOf(const std::vector<Subscription> &subscriptions)
{
    std::vector<BillSubscription> out;
    out.reserve(subscriptions.size());
    for (const Subscription &s : subscriptions) {
        BillSubscription b;
        b.name = s.name;
        b.amount = s.amount;
        b.currency = s.currency;
        b.next = s.next;
        switch (s.period) {
        case Subscription::Period::Weekly: b.period = BillSubscription::Period::Weekly; break;
        case Subscription::Period::Monthly: b.period = BillSubscription::Period::Monthly; break;
        case Subscription::Period::Yearly: b.period = BillSubscription::Period::Yearly; break;
        case Subscription::Period::Once: b.period = BillSubscription::Period::Once; break;
        }
        b.note = s.note;
        b.brand = s.brand;
        out.push_back(std::move(b));
    }
    return out;
}

BillsSectionModel::BillsSectionModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void BillsSectionModel::reload()
{
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const QString home = m_services.homeCurrency ? m_services.homeCurrency() : QStringLiteral("EUR");
    const std::vector<BillExpense> expenses = m_services.expenses ? m_services.expenses() : std::vector<BillExpense>{};
    const std::vector<Bill> listed = m_services.bills->listed();
    m_open.clear();
    m_paid.clear();
    m_maybes.clear();
    for (const Bill &b : openBillsOf(listed))
        m_open << asMap(billCardView(b, now, expenses, home));
    for (const Bill &b : recentlyPaidOf(listed, now))
        m_paid << asMap(billCardView(b, now, expenses, home));
    for (const Bill &b : m_services.bills->maybes()) {
        QString title = b.payee;
        if (b.amount)
            if (const QString amount = moneyString(*b.amount, b.currency.value_or(home)); !amount.isEmpty())
                title += QStringLiteral(" · ") + amount;
        m_maybes << QVariantMap{{QStringLiteral("id"), b.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("payee"), b.payee},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("detail"), b.evidence.value_or(QString())}};
    }
    m_summary = billsSummary(m_services.bills->dueSoon(30, now), home);
    m_movable.clear();
    if (m_services.subscriptions && m_services.settings && m_services.removeSubscription)
        m_movable = movableSubscriptions(m_services.subscriptions(), *m_services.settings, m_services.guessesBills);
    m_movableTitle.clear();
    m_movableDetail.clear();
    if (!m_movable.empty()) {
        m_movableTitle = QString::number(m_movable.size()) + QStringLiteral(" of your subscriptions look like bills");
        QStringList names;
        for (std::size_t i = 0; i < m_movable.size() && i < 4; ++i)
            names << m_movable[i].name;
        m_movableDetail = names.join(QStringLiteral(", "))
                          + QStringLiteral(" — move them here to get due-date reminders and paid ticks.");
    }
    Q_EMIT changed();
}

void BillsSectionModel::moveToBills()
{
    setMessage({}, false);
    if (!m_movable.empty() && m_services.settings && m_services.removeSubscription) {
        const QString home = m_services.homeCurrency ? m_services.homeCurrency() : QStringLiteral("EUR");
        const QStringList stayed = moveSubscriptionsIntoBills(*m_services.bills, m_movable, home,
                                                              m_services.removeSubscription, *m_services.settings);
        if (!stayed.isEmpty())
            setMessage(QStringLiteral("Couldn't move ") + stayed.join(QStringLiteral(", "))
                           + QStringLiteral(" into your bills: the files couldn't be saved. They stay with your subscriptions."),
                       true);
    }
    reload();
}

void BillsSectionModel::keepAsSubscriptions()
{
    setMessage({}, false);
    if (m_services.settings)
        m_services.settings->setValue(QLatin1String(kBillsMoveAsked), true);
    reload();
}

std::optional<Bill> BillsSectionModel::find(const QString &id) const
{
    const QUuid wanted = QUuid::fromString(id);
    for (const Bill &b : m_services.bills->listed())
        if (b.id == wanted)
            return b;
    for (const Bill &b : m_services.bills->maybes())
        if (b.id == wanted)
            return b;
    return std::nullopt;
}

void BillsSectionModel::markPaid(const QString &id)
{
    setMessage({}, false);
    if (const std::optional<Bill> b = find(id)) {
        const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
        if (const auto marked = m_services.bills->markPaid(*b, now); !marked)
            setMessage(marked.error(), true);
    }
    reload();
}

void BillsSectionModel::setMessage(const QString &message, bool failed)
{
    m_message = message;
    m_failed = failed;
}

void BillsSectionModel::forget(const QString &id)
{
    setMessage({}, false);
    if (const std::optional<Bill> b = find(id))
        m_services.bills->list().dismiss(*b);
    reload();
}

void BillsSectionModel::confirm(const QString &id)
{
    setMessage({}, false);
    if (const std::optional<Bill> b = find(id))
        m_services.bills->list().confirm(*b);
    reload();
}

void BillsSectionModel::openFile(const QString &id)
{
    if (const std::optional<Bill> b = find(id); b && b->file && m_services.openFile)
        m_services.openFile(*b->file);
}

} // namespace mivel
