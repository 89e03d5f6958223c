#include "money/qml/subscriptioncardsqml.h"

#include "money/subscriptioncard.h"

#include <QJsonObject>
#include <QLocale>
#include <QVariantList>

namespace mivel {

namespace {

Subscriptions *g_store = nullptr;
std::function<QDateTime()> g_clock;

QDateTime nowTime()
{
    return g_clock ? g_clock() : QDateTime::currentDateTimeUtc();
}

std::optional<Subscription> decoded(const QVariantMap &sub)
{
    auto s = json::Codec<Subscription>::decode(QJsonObject::fromVariantMap(sub), json::Options{});
    if (!s)
        return std::nullopt;
    return *s;
}

} // namespace

void SubscriptionCardsQml::setStore(Subscriptions *store)
{
    g_store = store;
}

void SubscriptionCardsQml::setClock(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

QVariantMap SubscriptionCardsQml::card(const QVariantMap &sub, const QVariant &unused) const
{
    const std::optional<Subscription> s = decoded(sub);
    if (!s)
        return QVariantMap{{QStringLiteral("valid"), false}};
    const QDateTime now = nowTime();
    const std::optional<int> days =
        unused.isValid() && !unused.isNull() ? std::optional<int>(unused.toInt()) : std::nullopt;
    QVariantList badges;
    for (const SubscriptionBadge &b : subscriptionBadges(*s, days, now))
        badges << QVariantMap{{QStringLiteral("text"), b.text}, {QStringLiteral("symbol"), b.symbol},
                              {QStringLiteral("colour"), b.colour}};
    const bool once = s->period == Subscription::Period::Once;
    const std::optional<double> progress = renewalProgress(*s, now);
    const QString day = QLocale().toString(s->next.toLocalTime().date(), QStringLiteral("MMM d"));
    return QVariantMap{
        {QStringLiteral("valid"), true},
        {QStringLiteral("name"), s->name},
        {QStringLiteral("brand"), s->brand.value_or(QString())},
        {QStringLiteral("periodTitle"), periodTitle(s->period)},
        {QStringLiteral("amountText"), s->amount ? s->currency + plainAmount(*s->amount) : QStringLiteral("—")},
        {QStringLiteral("perWord"), perPeriodWord(s->period)},
        {QStringLiteral("progress"), progress ? *progress : -1.0},
        {QStringLiteral("nextText"), (once ? QStringLiteral("Due ") : QStringLiteral("Renews ")) + day + QStringLiteral(" · ")
                                         + relativeDaysText(s->next, now)},
        {QStringLiteral("origin"), subscriptionOrigin(*s).value_or(QString())},
        {QStringLiteral("originSymbol"), subscriptionOriginSymbol(*s)},
        {QStringLiteral("badges"), badges},
        {QStringLiteral("accent"), subscriptionAccent(*s)},
        {QStringLiteral("note"), s->note},
    };
}

bool SubscriptionCardsQml::forget(const QVariantMap &sub, bool notASubscription)
{
    const std::optional<Subscription> s = decoded(sub);
    if (!s || !g_store)
        return false;
    forgetSubscription(*g_store, *s, notASubscription);
    return true;
}

QString SubscriptionCardsQml::relativeDays(double secondsSince1970) const
{
    return relativeDaysText(QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000)), nowTime());
}

} // namespace mivel
