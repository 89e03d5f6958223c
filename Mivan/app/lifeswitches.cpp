#include "app/lifeswitches.h"

#include "app/settingsstore.h"

#include <QVariant>

#include <cmath>

namespace mivel {

namespace {

struct FeatureText {
    LifeFeature feature;
    const char *raw;
    const char16_t *title;
    const char16_t *description;
};

constexpr FeatureText kFeatures[] = {
    {LifeFeature::Bills, "bills", u"Bills and due dates",
     u"Finds bills in your mail and files, reminds you before they're due, and marks them paid when the payment shows up."},
    {LifeFeature::Orders, "orders", u"Orders, deliveries and returns",
     u"Follows orders from confirmation to your door, and keeps return windows for what you might send back."},
    {LifeFeature::Receipts, "receipts", u"Receipts and warranties",
     u"Keeps receipts and invoices in a private vault you can search, with warranty dates."},
    {LifeFeature::Trips, "trips", u"Trip autopilot", u"Check-in reminders, a passport check and a packing list for each trip."},
    {LifeFeature::FollowUps, "followUps", u"Health follow-ups",
     u"Rechecks, check-ups, appointments and refills \u2014 read and kept on this computer only."},
    {LifeFeature::Upkeep, "upkeep", u"Car and home upkeep",
     u"Car inspection, road tax, insurance and servicing; boiler and home checks."},
    {LifeFeature::LooseEnds, "looseEnds", u"Loose ends", u"People waiting for your reply, and what you said you'd do."},
    {LifeFeature::MoneyAlerts, "moneyAlerts", u"Money forecast and unusual charges",
     u"What's going out in the next 30 days, and charges worth a second look."},
    {LifeFeature::WeekBrief, "weekBrief", u"Week brief",
     u"The week ahead on the day you choose, from the morning brief's hour: in its own window, or as a notice that opens it."},
};

const FeatureText &textOf(LifeFeature feature)
{
    return kFeatures[size_t(feature)];
}

} // namespace

const std::array<LifeFeature, 9> &allLifeFeatures()
{
    static const std::array<LifeFeature, 9> all{LifeFeature::Bills,     LifeFeature::Orders,    LifeFeature::Receipts,
                                                LifeFeature::Trips,     LifeFeature::FollowUps, LifeFeature::Upkeep,
                                                LifeFeature::LooseEnds, LifeFeature::MoneyAlerts, LifeFeature::WeekBrief};
    return all;
}

QString lifeFeatureRaw(LifeFeature feature)
{
    return QString::fromLatin1(textOf(feature).raw);
}

std::optional<LifeFeature> lifeFeatureFromRaw(const QString &text)
{
    for (const FeatureText &f : kFeatures)
        if (text == QLatin1String(f.raw))
            return f.feature;
    return std::nullopt;
}

QString lifeFeatureKey(LifeFeature feature)
{
    return QStringLiteral("life.") + lifeFeatureRaw(feature);
}

QString lifeFeatureTitle(LifeFeature feature)
{
    return QString::fromUtf16(textOf(feature).title);
}

QString lifeFeatureDescription(LifeFeature feature)
{
    return QString::fromUtf16(textOf(feature).description);
}

bool isLifeFeatureOn(const SettingsStore &settings, LifeFeature feature)
{
    return settings.storedBool(lifeFeatureKey(feature), true);
}

std::optional<qint64> storedWholeNumber(const SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> value = settings.object(key);
    if (!value)
        return std::nullopt;
    switch (value->metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value->toLongLong();
    case QMetaType::Double: {
        const double d = value->toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> lifeAirportMinutes(const SettingsStore &settings)
{
    const std::optional<qint64> minutes = storedWholeNumber(settings, QString::fromLatin1(lifekeys::kAirportMinutes));
    if (!minutes || *minutes < 1 || *minutes > 24 * 60)
        return std::nullopt;
    return int(*minutes);
}

} // namespace mivel
