#include "life/lifemodel.h"

#include "life/lifefeature.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneytext.h"
#include "money/subscription.h"

#include "app/jsoncodec.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrent>

#include <cmath>
#include <utility>

namespace mivel {

namespace {

constexpr qsizetype kRecent = 30;
constexpr int kDays = 30;

QVariant optionalValue(const std::optional<double> &v)
{
    return v && std::isfinite(*v) ? QVariant(*v) : QVariant();
}

template<class T>
QVariant optionalValue(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

QVariantMap expenseValue(const Expense &e)
{
    return {{QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("date"), e.date},
            {QStringLiteral("merchant"), e.merchant},
            {QStringLiteral("amount"), e.amount},
            {QStringLiteral("currency"), e.currency},
            {QStringLiteral("category"), categoryRaw(e.category)},
            {QStringLiteral("categoryTitle"), categoryTitle(e.category)},
            {QStringLiteral("tint"), categoryHex(e.category)},
            {QStringLiteral("source"), optionalValue(e.source)},
            {QStringLiteral("amountText"), moneyString(e.amount, e.currency)}};
}

// A subscription as its stored JSON form (dates in seconds since 1970, the id upper-case), which
// the money views' subscription cards decode, with its amount written out beside it.
QVariantMap subscriptionValue(const Subscription &s)
{
    const json::Result<QJsonValue> stored = json::toValue(s);
    QVariantMap value = stored && stored->isObject() ? stored->toObject().toVariantMap() : QVariantMap{};
    value.insert(QStringLiteral("amountText"), s.amount ? moneyString(*s.amount, s.currency) : QString());
    return value;
}

QVariantMap billValue(const Bill &b)
{
    return {{QStringLiteral("id"), b.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("payee"), b.payee},
            {QStringLiteral("brand"), optionalValue(b.brand)},
            {QStringLiteral("amount"), optionalValue(b.amount)},
            {QStringLiteral("currency"), optionalValue(b.currency)},
            {QStringLiteral("due"), optionalValue(b.due)},
            {QStringLiteral("ref"), optionalValue(b.ref)},
            {QStringLiteral("paid"), b.isPaid()},
            {QStringLiteral("amountText"),
             b.amount ? moneyString(*b.amount, b.currency.value_or(QString())) : QString()}};
}

template<class List, class F>
QVariantList listValue(const List &list, F &&one)
{
    QVariantList out;
    out.reserve(qsizetype(list.size()));
    for (const auto &item : list)
        out << one(item);
    return out;
}

// Lists whose elements hold doubles compare unequal when one of them is not a number, so a
// reload never takes such a list for unchanged by mistake; equal lists of finite values compare
// equal.
template<class T>
bool sameList(const T &a, const T &b)
{
    return a == b;
}

// Which fields differ between two loads.
struct Changes {
    bool recent, sources, upcoming, subscriptions, maybes, unused, locked, perMonth, perMonthCurrency, bills, billMaybes,
        outgoing, balance, flags;
};

bool samePerMonth(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

} // namespace

LifeData LifeData::load(const LifeSources &sources, const QDateTime &now)
{
    LifeData data;
    const auto [from, to] = money::period(QStringLiteral("this_month"), now);
    data.month = money::summary(from, to, sources.ledger, sources.rates, std::nullopt, std::nullopt, now);
    // One sorted copy of the ledger serves the recent list, the outgoing payments and the flags.
    const QList<Expense> all = sources.ledger.all();
    data.recent = all.mid(0, kRecent);
    data.sources = sources.ledger.sources();
    data.upcoming = sources.subscriptions.upcoming(kDays, now);
    data.subscriptions = sources.subscriptions.current();
    data.locked = sources.locked.items();
    data.maybes = sources.subscriptions.currentMaybes();
    if (sources.unusedDays)
        data.unused = sources.unusedDays(data.subscriptions, now);
    // The currency with the largest monthly cost; a later one replaces it only when larger.
    const QMap<QString, MonthlyTotal> totals = Subscriptions::monthlyTotals(data.subscriptions);
    bool any = false;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        if (!std::isfinite(it->total))
            continue;
        if (!any || it->total > data.perMonth) {
            data.perMonth = it->total;
            data.perMonthCurrency = it.key();
            any = true;
        }
    }
    data.bills = sources.bills.listed();
    data.billMaybes = sources.bills.maybes();
    const HomeRegion home = homeRegion(sources.settings.store(), sources.ledger, now);
    QList<MoneyWatch::SubscriptionDue> due;
    for (const Subscription &s : data.subscriptions)
        due << MoneyWatch::SubscriptionDue{s.id, s.name, s.amount, s.currency, s.next, s.brand};
    data.outgoing = MoneyWatch::outgoing(kDays, now, all, due, data.bills, home);
    data.balance = sources.watch.balance();
    if (sources.settings.isOn(LifeFeature::MoneyAlerts)) {
        const QList<MoneyWatch::OrderState> orders = sources.orders ? sources.orders() : QList<MoneyWatch::OrderState>{};
        data.flags = MoneyWatch::flags(all, orders, now, sources.watch.acknowledged(), home);
    }
    return data;
}

LifeModel::LifeModel(LifeSources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

LifeModel::~LifeModel()
{
    // The worker reads the stores, which outlive the model: it ends before the model goes, and
    // what it read is never written.
    m_pass.waitForFinished();
}

QVariantList LifeModel::partItems() const
{
    QVariantList items;
    for (const auto &[part, title] : lifePartItems(m_sources.settings, false, false))
        items << QVariantMap{{QStringLiteral("part"), lifePartRaw(part)}, {QStringLiteral("title"), title}};
    return items;
}

QString LifeModel::tabRaw(Tab tab)
{
    return tab == Tab::Documents ? QStringLiteral("Documents") : QStringLiteral("Money");
}

std::optional<LifeModel::Tab> LifeModel::tabFromRaw(const QString &text)
{
    if (text == QLatin1String("Money"))
        return Tab::Money;
    if (text == QLatin1String("Documents"))
        return Tab::Documents;
    return std::nullopt;
}

void LifeModel::reload()
{
    m_asked = true;
    if (m_running) {
        m_again = true;
        return;
    }
    startPass();
}

void LifeModel::refresh()
{
    if (m_asked)
        reload();
}

bool LifeModel::reloading() const
{
    return m_running;
}

int LifeModel::dueSoonCount(const QDateTime &now) const
{
    constexpr int kDays = 3;
    qsizetype due = 0;
    if (m_sources.settings.isOn(LifeFeature::Bills))
        due += qsizetype(m_sources.bills.dueSoon(kDays, now).size());
    const QDateTime end = now.addSecs(qint64(kDays) * 86'400);
    for (const Subscription &s : m_sources.subscriptions.upcoming(kDays, now))
        if (s.next <= end)
            ++due;
    return int(std::min<qsizetype>(due, 999));
}

void LifeModel::startPass()
{
    m_running = true;
    const QDateTime now = m_sources.now ? m_sources.now() : QDateTime::currentDateTime();
    m_pass = QtConcurrent::run([sources = m_sources, now] { return LifeData::load(sources, now); });
    // The model is only written while it lives; a pass that ends after it is gone is dropped.
    auto *watcher = new QFutureWatcher<LifeData>(this);
    connect(watcher, &QFutureWatcher<LifeData>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (!watcher->future().isCanceled() && watcher->future().resultCount() > 0)
            apply(watcher->future().result());
        passEnded();
    });
    watcher->setFuture(m_pass);
}

void LifeModel::passEnded()
{
    m_running = false;
    if (std::exchange(m_again, false))
        startPass();
}

void LifeModel::apply(const LifeData &data)
{
    const Changes changed{
        !sameList(m_data.recent, data.recent),
        true,
        !sameList(m_data.upcoming, data.upcoming),
        !sameList(m_data.subscriptions, data.subscriptions),
        !sameList(m_data.maybes, data.maybes),
        m_data.unused != data.unused,
        !sameList(m_data.locked, data.locked),
        !samePerMonth(m_data.perMonth, data.perMonth),
        m_data.perMonthCurrency != data.perMonthCurrency,
        !sameList(m_data.bills, data.bills),
        !sameList(m_data.billMaybes, data.billMaybes),
        !sameList(m_data.outgoing, data.outgoing),
        m_data.balance != data.balance,
        !sameList(m_data.flags, data.flags),
    };
    m_data = data;
    const bool wasLoading = std::exchange(m_loading, false);
    Q_EMIT monthChanged();
    if (changed.recent)
        Q_EMIT recentChanged();
    if (changed.sources)
        Q_EMIT sourcesChanged();
    if (changed.upcoming)
        Q_EMIT upcomingChanged();
    if (changed.subscriptions)
        Q_EMIT subscriptionsChanged();
    if (changed.locked)
        Q_EMIT lockedChanged();
    if (changed.maybes)
        Q_EMIT maybesChanged();
    if (changed.unused)
        Q_EMIT unusedDaysChanged();
    if (changed.perMonth)
        Q_EMIT perMonthChanged();
    if (changed.perMonthCurrency)
        Q_EMIT perMonthCurrencyChanged();
    if (changed.bills)
        Q_EMIT billsChanged();
    if (changed.billMaybes)
        Q_EMIT billMaybesChanged();
    if (changed.outgoing)
        Q_EMIT outgoingChanged();
    if (changed.balance)
        Q_EMIT balanceChanged();
    if (changed.flags)
        Q_EMIT flagsChanged();
    if (wasLoading)
        Q_EMIT loadingChanged();
    Q_EMIT reloaded();
}

void LifeModel::show(std::optional<Tab> tab)
{
    if (tab)
        setTab(*tab);
    if (m_showPage)
        m_showPage(tab == Tab::Documents ? QStringLiteral("documents") : QString());
}

void LifeModel::show(const QString &part, const QString &focus)
{
    if (const std::optional<LifePart> p = lifePartFromRaw(part))
        setPart(*p);
    else if (!focus.isEmpty())
        setPart(lifePartForSection(focus));
    setFocus(focus);
}

void LifeModel::setTab(const QString &raw)
{
    if (const std::optional<Tab> tab = tabFromRaw(raw))
        setTab(*tab);
}

void LifeModel::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void LifeModel::setPart(const QString &raw)
{
    if (const std::optional<LifePart> part = lifePartFromRaw(raw))
        setPart(*part);
}

void LifeModel::setPart(LifePart part)
{
    if (m_part == part)
        return;
    m_part = part;
    Q_EMIT partChanged();
}

void LifeModel::setFocus(const QString &key)
{
    setFocus(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
}

void LifeModel::setFocus(const std::optional<QString> &key)
{
    if (m_focus == key)
        return;
    m_focus = key;
    Q_EMIT focusChanged();
}

void LifeModel::setBusy(const QString &text)
{
    std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (m_busy == value)
        return;
    m_busy = std::move(value);
    Q_EMIT busyChanged();
}

void LifeModel::setMessage(const QString &text, bool failed)
{
    std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    failed = failed && value;
    if (m_message == value && m_failed == failed)
        return;
    m_message = std::move(value);
    m_failed = failed;
    Q_EMIT messageChanged();
}

QVariant LifeModel::readingValue() const
{
    return m_reading ? QVariant(m_reading->toVariant()) : QVariant();
}

void LifeModel::setReading(const std::optional<DropReading> &reading)
{
    if (m_reading == reading)
        return;
    m_reading = reading;
    Q_EMIT readingChanged();
}

void LifeModel::clearReading(const QUuid &id)
{
    if (m_reading && m_reading->id == id)
        setReading(std::nullopt);
}

void LifeModel::noteDocumentLanded()
{
    ++m_documentLanded;
    Q_EMIT documentLandedChanged();
}

void LifeModel::noteMoneyLanded()
{
    ++m_moneyLanded;
    Q_EMIT moneyLandedChanged();
}

QVariantMap LifeModel::monthValue() const
{
    const MoneySummary &m = m_data.month;
    QVariantList categories;
    for (const MoneySummary::CategoryLine &c : m.byCategory)
        categories << QVariantMap{{QStringLiteral("category"), categoryRaw(c.category)},
                                  {QStringLiteral("title"), categoryTitle(c.category)},
                                  {QStringLiteral("tint"), categoryHex(c.category)},
                                  {QStringLiteral("spent"), c.spent},
                                  {QStringLiteral("previous"), c.previous}};
    QVariantList merchants;
    for (const MoneySummary::MerchantLine &l : m.merchants)
        merchants << QVariantMap{{QStringLiteral("name"), l.name},
                                 {QStringLiteral("spent"), l.spent},
                                 {QStringLiteral("count"), l.count}};
    QVariantList others;
    for (const MoneySummary::CurrencyLine &l : m.others)
        others << QVariantMap{{QStringLiteral("currency"), l.currency}, {QStringLiteral("spent"), l.spent}};
    return {{QStringLiteral("from"), m.from},
            {QStringLiteral("to"), m.to},
            {QStringLiteral("spent"), m.spent},
            {QStringLiteral("previous"), m.previous},
            {QStringLiteral("currency"), m.currency},
            {QStringLiteral("count"), m.count},
            {QStringLiteral("spentText"), m.currency.isEmpty() ? QString() : formatMoney(m.spent, m.currency)},
            {QStringLiteral("byCategory"), categories},
            {QStringLiteral("merchants"), merchants},
            {QStringLiteral("others"), others}};
}

QVariantList LifeModel::recentValue() const
{
    return listValue(m_data.recent, expenseValue);
}

QVariantList LifeModel::sourcesValue() const
{
    return listValue(m_data.sources, [](const MoneyStore::Source &s) {
        return QVariantMap{{QStringLiteral("source"), s.source},
                           {QStringLiteral("count"), s.count},
                           {QStringLiteral("last"), s.last}};
    });
}

QVariantList LifeModel::upcomingValue() const
{
    return listValue(m_data.upcoming, subscriptionValue);
}

QVariantList LifeModel::subscriptionsValue() const
{
    return listValue(m_data.subscriptions, subscriptionValue);
}

QVariantList LifeModel::maybesValue() const
{
    return listValue(m_data.maybes, subscriptionValue);
}

QVariantMap LifeModel::unusedDaysValue() const
{
    QVariantMap days;
    for (auto it = m_data.unused.cbegin(); it != m_data.unused.cend(); ++it)
        days.insert(it.key().toString(QUuid::WithoutBraces).toUpper(), it.value()); // as the subscription's "id"
    return days;
}

QVariantList LifeModel::lockedValue() const
{
    return listValue(m_data.locked, [](const LockedFileItem &item) {
        return QVariantMap{{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                           {QStringLiteral("path"), item.path},
                           {QStringLiteral("name"), item.name},
                           {QStringLiteral("from"), item.from},
                           {QStringLiteral("added"), item.added}};
    });
}

QVariantList LifeModel::billsValue() const
{
    return listValue(m_data.bills, billValue);
}

QVariantList LifeModel::billMaybesValue() const
{
    return listValue(m_data.billMaybes, billValue);
}

QVariantList LifeModel::outgoingValue() const
{
    return listValue(m_data.outgoing, [](const MoneyWatch::Outgoing &o) {
        return QVariantMap{{QStringLiteral("id"), o.id},
                           {QStringLiteral("name"), o.name},
                           {QStringLiteral("amount"), optionalValue(o.amount)},
                           {QStringLiteral("currency"), o.currency},
                           {QStringLiteral("date"), o.date},
                           {QStringLiteral("kind"), MoneyWatch::kindRaw(o.kind)},
                           {QStringLiteral("brand"), optionalValue(o.brand)},
                           {QStringLiteral("amountText"), o.amount ? moneyString(*o.amount, o.currency) : QString()}};
    });
}

QVariant LifeModel::balanceValue() const
{
    if (!m_data.balance)
        return {};
    const MoneyWatch::Balance &b = *m_data.balance;
    return QVariantMap{{QStringLiteral("amount"), b.amount},
                       {QStringLiteral("currency"), b.currency},
                       {QStringLiteral("date"), b.date},
                       {QStringLiteral("source"), b.source},
                       {QStringLiteral("text"), moneyString(b.amount, b.currency)}};
}

QVariantList LifeModel::flagsValue() const
{
    return listValue(m_data.flags, [](const MoneyWatch::Flag &f) {
        return QVariantMap{{QStringLiteral("id"), f.id},
                           {QStringLiteral("kind"), MoneyWatch::kindRaw(f.kind)},
                           {QStringLiteral("title"), f.title},
                           {QStringLiteral("detail"), f.detail},
                           {QStringLiteral("date"), f.date}};
    });
}

} // namespace mivel
