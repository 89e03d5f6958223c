#include "money/qml/subscriptioncardsqml.h"

#include "app/skeletondate.h"

#include "money/brands.h"
#include "money/moneywatch.h"
#include "money/subscriptioncard.h"

#include <QJsonObject>
#include <QLocale>
#include <QVariantList>
#include <QPointer>
#include <QCoro/QCoroTask>

namespace mivel {

namespace {

Subscriptions *g_store = nullptr;
SubscriptionFinder *g_finder = nullptr;
std::function<bool()> g_mailRead;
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
    const QString day = formattedDay(s->next.toLocalTime().date(), DayForm::DayMonth);
    return QVariantMap{
        {QStringLiteral("valid"), true},
        {QStringLiteral("name"), s->name},
        {QStringLiteral("brand"), s->brand.value_or(QString())},
        {QStringLiteral("periodTitle"), periodTitle(s->period)},
        {QStringLiteral("amountText"), s->amount ? moneyString(*s->amount, s->currency) : QStringLiteral("—")},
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

QString SubscriptionCardsQml::forget(const QVariantMap &sub, bool notASubscription)
{
    const std::optional<Subscription> s = decoded(sub);
    if (!s || !g_store)
        return QStringLiteral("Mivel couldn't read this subscription, so it's still kept.");
    const std::expected<void, QString> forgotten = forgetSubscription(*g_store, *s, notASubscription);
    return forgotten ? QString() : forgotten.error();
}

void SubscriptionCardsQml::setFinder(SubscriptionFinder *finder, std::function<bool()> mailRead)
{
    g_finder = finder;
    g_mailRead = std::move(mailRead);
}

bool SubscriptionCardsQml::canFind() const
{
    return g_finder != nullptr;
}

namespace {

std::vector<Subscription> decodedList(const QVariantList &list)
{
    std::vector<Subscription> out;
    for (const QVariant &v : list)
        if (std::optional<Subscription> s = decoded(v.toMap()))
            out.push_back(std::move(*s));
    return out;
}

QCoro::Task<void> runFinder(QPointer<SubscriptionCardsQml> self)
{
    const QDateTime now = nowTime();
    const FinderResult result = co_await g_finder->run(now);
    const bool mail = g_mailRead ? g_mailRead() : true;
    const QString line = findResultLine(result.added.size(), result.updated.size(), result.toAsk.size(), result.busy, mail);
    if (self)
        Q_EMIT self->found(line);
}

} // namespace

QString SubscriptionCardsQml::summary(const QVariantList &kept) const
{
    return subscriptionsSummary(decodedList(kept), nowTime());
}

QString SubscriptionCardsQml::maybeLine(const QVariantMap &maybe) const
{
    const std::optional<Subscription> s = decoded(maybe);
    return s ? mivel::maybeLine(*s) : QString();
}

QVariantList SubscriptionCardsQml::sortedByNext(const QVariantList &kept) const
{
    QVariantList sorted = kept;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("next")).toDouble() < b.toMap().value(QStringLiteral("next")).toDouble();
    });
    return sorted;
}

bool SubscriptionCardsQml::keepMaybe(const QVariantMap &maybe)
{
    const std::optional<Subscription> s = decoded(maybe);
    if (!s || !g_store)
        return false;
    return g_store->keepMaybe(*s).has_value();
}

bool SubscriptionCardsQml::dismissMaybe(const QVariantMap &maybe)
{
    const std::optional<Subscription> s = decoded(maybe);
    if (!s || !g_store)
        return false;
    return g_store->dismissMaybe(*s).has_value();
}

void SubscriptionCardsQml::find()
{
    if (!g_finder) {
        Q_EMIT found(QString());
        return;
    }
    m_running.emplace(runFinder(QPointer<SubscriptionCardsQml>(this)));
}

QVariantMap SubscriptionCardsQml::palette(bool dark) const
{
    auto rgba = [](int r, int g, int b, double a) { return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, a); };
    return QVariantMap{
        {QStringLiteral("primary"), dark ? QColor(0xF5, 0xF5, 0xF7) : QColor(0x1D, 0x1D, 0x1F)},
        {QStringLiteral("secondary"), dark ? rgba(235, 235, 245, 0.62) : rgba(60, 60, 67, 0.62)},
        {QStringLiteral("tertiary"), dark ? rgba(235, 235, 245, 0.38) : rgba(60, 60, 67, 0.38)},
        {QStringLiteral("card"), dark ? QColor(0x1F, 0x1F, 0x23) : QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("cardEdge"), dark ? rgba(255, 255, 255, 0.08) : rgba(0, 0, 0, 0.06)},
        {QStringLiteral("dialog"), dark ? QColor(0x2A, 0x2A, 0x30) : QColor(0xFA, 0xFA, 0xFC)},
        {QStringLiteral("dialogEdge"), dark ? rgba(255, 255, 255, 0.12) : rgba(0, 0, 0, 0.10)},
        {QStringLiteral("violet"), QColor(0x8B, 0x5C, 0xF6)},
        {QStringLiteral("green"), QColor(0x10, 0xB9, 0x81)},
        {QStringLiteral("orange"), QColor(0xF9, 0x73, 0x16)},
        {QStringLiteral("red"), QColor(0xDC, 0x26, 0x26)},
    };
}

QColor SubscriptionCardsQml::alpha(const QVariant &colour, double opacity) const
{
    QColor c = colour.typeId() == QMetaType::QColor ? colour.value<QColor>() : QColor(colour.toString());
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QString SubscriptionCardsQml::brandName(const QString &id) const
{
    const std::optional<Brand> brand = Brand::withID(id);
    return brand ? brand->name : QString();
}

QString SubscriptionCardsQml::relativeDays(double secondsSince1970) const
{
    return relativeDaysText(QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000)), nowTime());
}

} // namespace mivel
