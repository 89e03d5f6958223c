#include "money/subscriptiontools.h"

#include "money/moneytext.h"
#include "money/moneytools.h"
#include "money/moneywatch.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcontext.h"
#include "app/undojournal.h"
#include "memory/insights/relativedaytime.h"
#include "memory/timephrase.h"
#include "money/bills.h"
#include "money/brands.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

QJsonValue amountValue(const std::optional<double> &amount)
{
    return amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null);
}

QString amountText(const Subscription &s, const QLocale &locale)
{
    return s.amount ? moneyString(*s.amount, s.currency, QString(), locale) : QString();
}

QJsonObject typed(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

bool usableKind(Brand::Kind kind)
{
    using K = Brand::Kind;
    switch (kind) {
    case K::Video:
    case K::Music:
    case K::Ai:
    case K::Apps:
    case K::News:
    case K::Fitness:
    case K::Learning:
    case K::Games:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<UsageMap> usageMap(const QList<MemorySession> &sessions, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime from = now.addSecs(-5356800);
    QSet<QDate> days;
    std::optional<QDateTime> earliest;
    for (const MemorySession &s : sessions) {
        if (s.end < from || s.start > now)
            continue;
        days.insert(s.start.toTimeZone(zone).date());
        if (!earliest || s.start < *earliest)
            earliest = s.start;
    }
    if (days.size() <= 39 || !earliest || earliest->secsTo(now) < 4752000)
        return std::nullopt;
    UsageMap map;
    for (const MemorySession &s : sessions) {
        if (s.end < from || s.start > now)
            continue;
        const QString host = s.url ? QUrl(*s.url).host(QUrl::FullyEncoded) : QString();
        const std::optional<Brand> brand = Brand::match(s.app + QLatin1Char(' ') + host);
        if (!brand)
            continue;
        auto it = map.find(brand->id);
        if (it == map.end())
            map.insert(brand->id, s.end);
        else if (s.end > *it)
            *it = s.end;
    }
    return map;
}

std::optional<int> unusedDays(const Subscription &s, const std::optional<UsageMap> &usage, const QDateTime &now)
{
    if (!usage)
        return std::nullopt;
    std::optional<Brand> brand = s.brand ? Brand::withID(*s.brand) : std::nullopt;
    if (!brand)
        brand = Brand::match(s.name);
    if (!brand || !usableKind(brand->kind))
        return std::nullopt;
    if (std::none_of(brand->keys.begin(), brand->keys.end(),
                     [](const QString &k) { return !k.contains(QLatin1Char(' ')) && k.size() > 4; }))
        return std::nullopt;
    QDateTime start;
    if (s.charges && !s.charges->isEmpty())
        start = s.charges->front();
    else if (!s.source)
        return std::nullopt;
    else
        start = s.next.addSecs(-periodSeconds(s.period));
    if (start.secsTo(now) <= 5184000)
        return std::nullopt;
    const auto seen = usage->constFind(brand->id);
    // Never seen on this computer: unused at most since the subscription began, never "999 days"
    // for one that started three months ago.
    if (seen == usage->cend())
        return int(std::min<qint64>(start.secsTo(now) / 86400, 999));
    const qint64 days = seen->secsTo(now) / 86400;
    if (days < 60)
        return std::nullopt;
    return int(std::min<qint64>(days, 999));
}

AddSubscription::AddSubscription(SubscriptionToolServices services)
    : MivanTool(money::cataloguedTraits("add_subscription"))
    , m_services(std::move(services))
{
}

QJsonObject AddSubscription::schema() const
{
    QJsonObject currency = typed("string");
    currency.insert(QStringLiteral("description"), QStringLiteral("Symbol, e.g. € $ £ EGP."));
    QJsonObject next = typed("string");
    next.insert(QStringLiteral("description"), QStringLiteral("Next payment, ISO date."));
    QJsonObject period = typed("string");
    period.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("weekly"), QStringLiteral("monthly"),
                                                     QStringLiteral("yearly"), QStringLiteral("once")});
    return objectSchema({{QStringLiteral("name"), typed("string")},
                         {QStringLiteral("amount"), typed("number")},
                         {QStringLiteral("currency"), currency},
                         {QStringLiteral("next"), next},
                         {QStringLiteral("period"), period},
                         {QStringLiteral("note"), typed("string")}},
                        {QStringLiteral("name"), QStringLiteral("next")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> AddSubscription::run(ToolArguments arguments, ToolContext &context) const
{
    const QDateTime now = m_services.time();
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    const std::optional<QDateTime> next = parseWhen(stringArg(QStringLiteral("next"), arguments), now);
    if (!name || !next)
        co_return std::unexpected(ToolError{QStringLiteral("Give a name and the next payment date.")});
    Subscription s;
    s.name = *name;
    const std::optional<double> given = numberArg(QStringLiteral("amount"), arguments); // finite only
    if (const QJsonValue raw = arguments.value(QStringLiteral("amount")); !given && !raw.isUndefined() && !raw.isNull())
        co_return std::unexpected(ToolError{QStringLiteral("The amount must be a number, like 9.99.")});
    const std::optional<double> amount = boundedAmount(given);
    if (given && !amount)
        co_return std::unexpected(ToolError{QStringLiteral("That amount is too large for a subscription.")});
    if (amount)
        s.amount = *amount;
    // No currency given: the user's own, as the balance it is weighed against is.
    const QString home = m_services.homeCurrency ? m_services.homeCurrency().trimmed() : QString();
    s.currency = stringArg(QStringLiteral("currency"), arguments)
                     .value_or(home.isEmpty() ? QStringLiteral("€") : currencySymbol(home));
    s.next = *next;
    const std::optional<QString> period = stringArg(QStringLiteral("period"), arguments);
    s.period = period ? periodFromRaw(*period).value_or(Subscription::Period::Monthly) : Subscription::Period::Monthly;
    s.note = stringArg(QStringLiteral("note"), arguments).value_or(QString());
    // A payment on the 29th to 31st stays on that day after a shorter month.
    if (s.period == Subscription::Period::Monthly || s.period == Subscription::Period::Yearly)
        s.chargeDay = lateChargeDay(s.next, m_services.subscriptions->zone());
    s = s.rolledForward(now, m_services.subscriptions->zone());
    // An entry of the same name (or id, or brand) is changed, never silently: the reply says
    // what it was, and the journal can put it back.
    const std::optional<Subscription> earlier = m_services.subscriptions->matching(s);
    if (const auto saved = m_services.subscriptions->upsert(s); !saved)
        co_return std::unexpected(ToolError{
            QStringLiteral("Couldn't save your subscriptions, so %1 may be gone after a restart: %2").arg(*name, saved.error())});
    if (m_services.changed)
        m_services.changed();
    UndoJournal::Record record{QString::fromLatin1(Subscriptions::kUndoStore),
                               (earlier ? earlier->id : s.id).toString(QUuid::WithoutBraces), std::nullopt};
    if (earlier)
        record.before = Subscriptions::recordText(*earlier);
    const QUuid undo = context.journal().recordRecords(
        (earlier ? QStringLiteral("Changed subscription ") : QStringLiteral("Added subscription ")) + *name, {record});
    context.madeUndoEntry(undo);

    auto summary = [this](const Subscription &t) {
        QStringList detail;
        if (t.amount)
            detail << amountText(t, m_services.locale);
        detail << QStringLiteral("next ") + mediumDateText(t.next, m_services.locale) << periodRaw(t.period);
        return detail.join(QStringLiteral(" · "));
    };
    const QString dateText = mediumDateText(s.next, m_services.locale);
    if (context.showsCards()) {
        const QString title = earlier ? earlier->name + QStringLiteral(" changed") : *name + QStringLiteral(" saved");
        const QString detail = earlier ? QStringLiteral("Now ") + summary(s) + QStringLiteral(" (was ") + summary(*earlier) + u')'
                                       : summary(s);
        Card card{Card::Done{title, detail, std::nullopt, {}}};
        co_await context.show(std::move(card));
    }
    QJsonObject reply{{QStringLiteral("next"), dateText}, {QStringLiteral("saved"), *name}};
    if (earlier)
        reply.insert(QStringLiteral("changed_existing"),
                     QJsonObject{{QStringLiteral("name"), earlier->name},
                                 {QStringLiteral("amount"), amountValue(earlier->amount)},
                                 {QStringLiteral("currency"), earlier->currency},
                                 {QStringLiteral("next"), mediumDateText(earlier->next, m_services.locale)},
                                 {QStringLiteral("period"), periodRaw(earlier->period)}});
    co_return jsonReply(reply);
}

ListSubscriptions::ListSubscriptions(SubscriptionToolServices services)
    : MivanTool(money::cataloguedTraits("subscriptions"))
    , m_services(std::move(services))
{
}

QJsonObject ListSubscriptions::entry(const Subscription &s, const std::optional<UsageMap> &usage, const QDateTime &now,
                                     const QLocale &locale)
{
    QJsonObject o{{QStringLiteral("name"), s.name},
                  {QStringLiteral("amount"), amountValue(s.amount)},
                  {QStringLiteral("currency"), s.currency},
                  {QStringLiteral("next"), mediumDateText(s.next, locale)},
                  {QStringLiteral("period"), periodRaw(s.period)},
                  {QStringLiteral("found_in"), s.source ? sourceRaw(*s.source) : QString()}};
    if (s.trialEnds)
        o.insert(QStringLiteral("free_trial_ends"), mediumDateText(*s.trialEnds, locale));
    if (s.amount && s.previousAmount && *s.previousAmount > 0 && *s.amount > 1.02 * *s.previousAmount)
        o.insert(QStringLiteral("price_went_up_percent"), wholeNumber((*s.amount / *s.previousAmount - 1) * 100));
    if (const std::optional<int> days = unusedDays(s, usage, now))
        o.insert(QStringLiteral("not_used_for_days"), *days);
    return o;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListSubscriptions::run(ToolArguments, ToolContext &context) const
{
    const QDateTime now = m_services.time();
    std::vector<Subscription> list = m_services.subscriptions->current();
    std::stable_sort(list.begin(), list.end(), [](const Subscription &a, const Subscription &b) { return a.next < b.next; });
    const std::optional<UsageMap> usage = m_services.usage ? m_services.usage() : std::nullopt;

    if (context.showsCards()) {
        QList<Card::ListCard::Row> rows;
        for (const Subscription &s : list) {
            Card::ListCard::Row row;
            row.title = s.name;
            row.subtitle = periodRaw(s.period) + QStringLiteral(" · next ")
                           + relativeDayTime(s.next, now, m_services.locale, m_services.subscriptions->zone());
            row.trailing = amountText(s, m_services.locale);
            row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("creditcard.fill"), QStringLiteral("#22C55E")};
            rows.append(row);
        }
        Card card{Card::ListCard{list.empty() ? QStringLiteral("No subscriptions yet") : QStringLiteral("Subscriptions"),
                                 QString::number(list.size()), QStringLiteral("creditcard.fill"), rows}};
        co_await context.show(std::move(card));
    }

    QJsonArray entries;
    for (const Subscription &s : list)
        entries.append(entry(s, usage, now, m_services.locale));
    QJsonArray maybes;
    for (const Subscription &m : m_services.subscriptions->currentMaybes())
        maybes.append(QJsonObject{{QStringLiteral("name"), m.name},
                                  {QStringLiteral("amount"), amountValue(m.amount)},
                                  {QStringLiteral("currency"), m.currency},
                                  {QStringLiteral("why"), m.note}});
    QJsonObject totals;
    const QMap<QString, MonthlyTotal> monthly = Subscriptions::monthlyTotals(list);
    for (auto it = monthly.cbegin(); it != monthly.cend(); ++it)
        totals.insert(it.key(), centsRounded(it.value().total));
    co_return jsonReply(QJsonObject{{QStringLiteral("subscriptions"), entries},
                                    {QStringLiteral("not_sure_ask_the_user"), maybes},
                                    {QStringLiteral("about_per_month_by_currency"), totals}});
}

RemoveSubscription::RemoveSubscription(SubscriptionToolServices services)
    : MivanTool(money::cataloguedTraits("remove_subscription"))
    , m_services(std::move(services))
{
}

QJsonObject RemoveSubscription::schema() const
{
    return objectSchema({{QStringLiteral("name"), typed("string")}}, {QStringLiteral("name")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> RemoveSubscription::confirmation(const ToolArguments &arguments) const
{
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    if (!name)
        return std::optional<ConfirmRequest>{};
    QStringList going;
    for (const Subscription &s : m_services.subscriptions->current())
        if (s.name.compare(*name, Qt::CaseInsensitive) == 0) {
            QStringList detail{s.name};
            if (s.amount)
                detail << amountText(s, m_services.locale);
            detail << periodRaw(s.period);
            going << detail.join(QStringLiteral(" · "));
        }
    // Nothing of that name: nothing to ask, and the call says so.
    if (going.isEmpty())
        return std::optional<ConfirmRequest>{};
    ConfirmRequest request;
    request.title = QStringLiteral("Stop tracking %1?").arg(*name);
    request.detail = QStringLiteral("Mivel stops reminding you of it. You can undo this.");
    request.items = going;
    request.confirmLabel = QStringLiteral("Stop Tracking");
    request.destructive = true;
    return std::optional<ConfirmRequest>{std::move(request)};
}

QCoro::Task<std::expected<ToolReply, ToolError>> RemoveSubscription::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    // What goes, as it was: undo puts each back.
    QList<UndoJournal::Record> going;
    if (name)
        for (const Subscription &s : m_services.subscriptions->current())
            if (s.name.compare(*name, Qt::CaseInsensitive) == 0)
                going << UndoJournal::Record{QString::fromLatin1(Subscriptions::kUndoStore), s.id.toString(QUuid::WithoutBraces),
                                             Subscriptions::recordText(s)};
    QString saveError;
    if (!name || !m_services.subscriptions->removeNamed(*name, &saveError))
        co_return std::unexpected(ToolError{QStringLiteral("There's no subscription called that.")});
    if (!saveError.isEmpty())
        co_return std::unexpected(ToolError{
            QStringLiteral("Couldn't save your subscriptions, so %1 may come back after a restart: %2").arg(*name, saveError)});
    if (m_services.changed)
        m_services.changed();
    QJsonObject reply{{QStringLiteral("removed"), *name}};
    if (!going.isEmpty()) {
        const QUuid undo = context.journal().recordRecords(QStringLiteral("Stopped tracking ") + *name, going);
        context.madeUndoEntry(undo);
        reply.insert(QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces));
    }
    co_return jsonReply(reply);
}

FindSubscriptions::FindSubscriptions(SubscriptionToolServices services)
    : MivanTool(money::cataloguedTraits("find_subscriptions"))
    , m_services(std::move(services))
{
}

QJsonObject FindSubscriptions::entry(const Subscription &s, const QLocale &locale)
{
    return QJsonObject{{QStringLiteral("name"), s.name},
                       {QStringLiteral("amount"), amountValue(s.amount)},
                       {QStringLiteral("currency"), s.currency},
                       {QStringLiteral("period"), periodRaw(s.period)},
                       {QStringLiteral("next"), mediumDateText(s.next, locale)},
                       {QStringLiteral("found_in"), s.source ? sourceRaw(*s.source) : QString()}};
}

QCoro::Task<std::expected<ToolReply, ToolError>> FindSubscriptions::run(ToolArguments, ToolContext &) const
{
    const QDateTime now = m_services.time();
    const FinderResult result = co_await m_services.finder->run(now);
    if (!result.empty() && m_services.changed)
        m_services.changed();
    auto entries = [this](const std::vector<Subscription> &list) {
        QJsonArray a;
        for (const Subscription &s : list)
            a.append(entry(s, m_services.locale));
        return a;
    };
    const bool mail = m_services.mailRead ? m_services.mailRead() : true;
    QString note;
    if (result.busy)
        note = QStringLiteral("A search is already under way; its results show in the list when it ends.");
    else if (!mail)
        note = QStringLiteral("Mail isn't being read, so only statements were looked at.");
    co_return jsonReply(QJsonObject{
        {QStringLiteral("added"), entries(result.added)},
        {QStringLiteral("updated"), entries(result.updated)},
        {QStringLiteral("ask_the_user"), entries(result.toAsk)},
        {QStringLiteral("kept_now"), qint64(m_services.subscriptions->current().size())},
        {QStringLiteral("note"), note}});
}

QList<ToolPtr> subscriptionTools(const SubscriptionToolServices &services)
{
    return {std::make_shared<AddSubscription>(services), std::make_shared<ListSubscriptions>(services),
            std::make_shared<RemoveSubscription>(services), std::make_shared<FindSubscriptions>(services)};
}

} // namespace mivel
