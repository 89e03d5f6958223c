#include "money/subscription.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "money/brands.h"
#include "money/moneytext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// One calendar step after `from`, `k` times; Qt clamps the day to the month's end.
QDateTime stepsAfter(const QDateTime &from, Subscription::Period period, int k)
{
    switch (period) {
    case Subscription::Period::Weekly:
        return from.addDays(qint64(7) * k);
    case Subscription::Period::Monthly:
        return from.addMonths(k);
    case Subscription::Period::Yearly:
        return from.addYears(k);
    case Subscription::Period::Once:
        break;
    }
    return from;
}

bool sameNameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "subscriptions.json" with entries that don't read (a period or source this build doesn't know,
// a missing field): the file is copied aside whole and the entries that do read are kept, with
// every dismissed key, so one bad entry never empties the lists nor brings back what the user
// turned down. A file that isn't a JSON object is left to the store, which sets it aside.
std::optional<QString> salvagedSubscriptionsFile(const std::optional<QString> &file)
{
    if (!file)
        return file;
    QFile in(*file);
    if (!in.open(QIODevice::ReadOnly))
        return file;
    const QByteArray bytes = in.readAll();
    in.close();
    if (json::decode<SubscriptionsKept>(bytes))
        return file;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return file;
    const QJsonObject object = document.object();
    SubscriptionsKept kept;
    auto readEntries = [&object](const char *key, std::vector<Subscription> &into) {
        for (const QJsonValue &value : object.value(QLatin1String(key)).toArray())
            if (auto entry = json::Codec<Subscription>::decode(value, json::Options{}))
                into.push_back(std::move(*entry));
    };
    readEntries("list", kept.list);
    readEntries("maybes", kept.maybes);
    for (const QJsonValue &value : object.value(QStringLiteral("dismissed")).toArray())
        if (value.isString())
            kept.dismissed.append(value.toString());
    const QString aside = setAsideName(*file, QLatin1String(kUnreadableTag), QDateTime::currentDateTimeUtc());
    if (QFile::exists(aside) || !QFile::copy(*file, aside))
        return file; // the store sets the whole file aside instead
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (const auto encoded = json::encode(kept))
        writeFileAtomically(*file, *encoded, FileMode::OwnerOnly);
    return file;
}

} // namespace

QString periodRaw(Subscription::Period period) { return json::enumName(period); }
std::optional<Subscription::Period> periodFromRaw(const QString &text) { return json::enumFromName<Subscription::Period>(text); }
QString sourceRaw(Subscription::Source source) { return json::enumName(source); }
std::optional<Subscription::Source> sourceFromRaw(const QString &text) { return json::enumFromName<Subscription::Source>(text); }

qint64 periodSeconds(Subscription::Period period)
{
    switch (period) {
    case Subscription::Period::Weekly:
        return 604800;
    case Subscription::Period::Monthly:
        return 2630016;
    case Subscription::Period::Yearly:
        return 31557600;
    case Subscription::Period::Once:
        break;
    }
    return 0;
}

std::optional<int> lateChargeDay(const QDateTime &date, const QTimeZone &zone)
{
    if (!date.isValid())
        return std::nullopt;
    const int day = date.toTimeZone(zone).date().day();
    return day >= 29 ? std::optional<int>(day) : std::nullopt;
}

QDateTime chargeAfter(const QDateTime &from, Subscription::Period period, const QTimeZone &zone, int dayOfMonth)
{
    const QDateTime local = from.toTimeZone(zone);
    QDateTime next = stepsAfter(local, period, 1);
    if (period != Subscription::Period::Monthly && period != Subscription::Period::Yearly)
        return next;
    const QDate day = next.date();
    const int wanted = std::clamp(dayOfMonth > 0 ? std::max(dayOfMonth, local.date().day()) : local.date().day(), 1, day.daysInMonth());
    if (wanted != day.day()) {
        const QDate on(day.year(), day.month(), wanted);
        next = QDateTime(on, local.time(), zone);
        // A time of day that a clock change skips that day: the same time an hour on, past the gap.
        if (!next.isValid())
            next = QDateTime(on, local.time().addSecs(3600), zone);
    }
    return next;
}

std::optional<double> monthlyEquivalent(double amount, Subscription::Period period)
{
    switch (period) {
    case Subscription::Period::Weekly:
        return amount * 52 / 12;
    case Subscription::Period::Monthly:
        return amount;
    case Subscription::Period::Yearly:
        return amount / 12;
    case Subscription::Period::Once:
        break;
    }
    return std::nullopt;
}

double centsRounded(double amount)
{
    return std::round(amount * 100) / 100; // std::round: halves away from zero
}

std::optional<double> boundedAmount(std::optional<double> amount)
{
    if (!amount || !std::isfinite(*amount) || std::fabs(*amount) > kLargestSubscriptionAmount)
        return std::nullopt;
    return centsRounded(*amount);
}

qint64 wholeNumber(double x)
{
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    if (!std::isfinite(x))
        return 0;
    return qint64(std::clamp(std::round(x), -kLimit, kLimit));
}

QString Subscription::key() const
{
    if (brand)
        return *brand;
    return merchantName(name).toLower();
}

Subscription Subscription::rolledForward(const QDateTime &now, const QTimeZone &zone) const
{
    if (period == Period::Once || !next.isValid())
        return *this;
    const QDateTime start = now.toTimeZone(zone).date().startOfDay(zone);
    if (next >= start)
        return *this;
    Subscription copy = *this;
    const QDateTime stored = next.toTimeZone(zone);
    const int anchor = chargeDay && period != Period::Weekly ? std::clamp(*chargeDay, 1, 31) : 0;
    for (int k = 1; k <= 5000; ++k) {
        QDateTime date = stepsAfter(stored, period, k);
        if (!date.isValid())
            break;
        // A stored date already cut to a short month's end goes back to the charge day.
        if (anchor > date.date().day()) {
            const QDate day = date.date();
            const QDate on(day.year(), day.month(), std::min(anchor, day.daysInMonth()));
            QDateTime moved(on, date.time(), zone);
            if (!moved.isValid())
                moved = QDateTime(on, date.time().addSecs(3600), zone);
            if (moved.isValid())
                date = moved;
        }
        copy.next = date;
        if (date >= start)
            break;
    }
    return copy;
}

Subscriptions::Subscriptions(std::optional<QString> file, SettingsStore *settings, Clock clock, QTimeZone zone)
    : m_clock(std::move(clock))
    , m_zone(std::move(zone))
    , m_fileExisted(file && QFileInfo::exists(*file))
    , m_store(salvagedSubscriptionsFile(file), SubscriptionsKept{})
{
    // Only a first start moves the older list in: a file that was there (even one set aside as
    // unreadable) means the move was made before.
    if (file && settings && !m_fileExisted)
        migrate(settings);
}

void Subscriptions::migrate(SettingsStore *settings)
{
    static constexpr auto kKey = "subscriptions";
    const std::optional<QVariant> stored = settings->object(QLatin1String(kKey));
    if (!stored)
        return;
    QByteArray bytes;
    if (stored->typeId() == QMetaType::QByteArray)
        bytes = stored->toByteArray();
    else if (stored->typeId() == QMetaType::QString)
        bytes = stored->toString().toUtf8();
    else
        return;
    auto decoded = json::decode<std::vector<Subscription>>(bytes, json::Options{json::DateForm::SecondsSince2001});
    if (!decoded || decoded->empty())
        return;
    m_store.modify([&](SubscriptionsKept &kept) { kept.list = std::move(*decoded); });
    m_store.save();
    settings->remove(QLatin1String(kKey));
}

QString Subscriptions::defaultFile()
{
    return dataFolder() + QStringLiteral("/subscriptions.json");
}

QDateTime Subscriptions::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::vector<Subscription> Subscriptions::current() const
{
    std::vector<Subscription> list = m_store.read([](const SubscriptionsKept &k) { return k.list; });
    const QDateTime at = now();
    for (Subscription &s : list)
        s = s.rolledForward(at, m_zone);
    return list;
}

std::vector<Subscription> Subscriptions::currentMaybes() const
{
    std::vector<Subscription> list = m_store.read([](const SubscriptionsKept &k) { return k.maybes; });
    const QDateTime at = now();
    for (Subscription &s : list)
        s = s.rolledForward(at, m_zone);
    return list;
}

std::vector<Subscription> Subscriptions::upcoming(int days, const QDateTime &from) const
{
    const QDateTime end = from.addSecs(qint64(std::clamp(days, 0, 3660)) * 86400);
    const QDateTime start = from.toTimeZone(m_zone).date().startOfDay(m_zone);
    std::vector<Subscription> kept;
    for (Subscription &s : current())
        if (s.next >= start && s.next <= end)
            kept.push_back(std::move(s));
    std::stable_sort(kept.begin(), kept.end(), [](const Subscription &a, const Subscription &b) { return a.next < b.next; });
    return kept;
}

QMap<QString, MonthlyTotal> Subscriptions::monthlyTotals(const std::vector<Subscription> &list)
{
    QMap<QString, MonthlyTotal> totals;
    for (const Subscription &s : list) {
        if (!s.amount)
            continue;
        const std::optional<double> monthly = monthlyEquivalent(*s.amount, s.period);
        if (!monthly)
            continue;
        // One currency is one total however its entries wrote it ("€", "EUR").
        const QString code = currencyCode(s.currency).value_or(s.currency.trimmed());
        MonthlyTotal &t = totals[code];
        t.total += *monthly;
        ++t.count;
    }
    return totals;
}

namespace {

bool replaces(const Subscription &stored, const Subscription &s)
{
    return stored.id == s.id || sameNameIgnoringCase(stored.name, s.name) || (stored.brand && s.brand && *stored.brand == *s.brand);
}

} // namespace

std::optional<Subscription> Subscriptions::matching(const Subscription &s) const
{
    return m_store.read([&s](const SubscriptionsKept &kept) -> std::optional<Subscription> {
        const auto match = std::find_if(kept.list.begin(), kept.list.end(), [&s](const Subscription &stored) { return replaces(stored, s); });
        if (match == kept.list.end())
            return std::nullopt;
        return *match;
    });
}

QString Subscriptions::recordText(const Subscription &s)
{
    const auto bytes = json::encode(s, json::Options{json::DateForm::SecondsSince2001});
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

std::expected<void, QString> Subscriptions::restore(const QString &id, const std::optional<QString> &before)
{
    std::optional<Subscription> earlier;
    if (before) {
        auto decoded = json::decode<Subscription>(before->toUtf8(), json::Options{json::DateForm::SecondsSince2001});
        if (!decoded)
            return std::unexpected(QStringLiteral("the earlier subscription couldn't be read back"));
        earlier = *decoded;
    }
    const QUuid uuid(id);
    const SubscriptionsKept previous = m_store.value();
    m_store.modify([&](SubscriptionsKept &kept) {
        const auto at = std::find_if(kept.list.begin(), kept.list.end(), [&uuid](const Subscription &t) { return t.id == uuid; });
        if (!earlier) {
            if (at != kept.list.end())
                kept.list.erase(at);
        } else if (at != kept.list.end()) {
            *at = *earlier;
        } else {
            kept.list.push_back(*earlier);
        }
    });
    if (const SaveResult saved = m_store.save(); !saved) {
        m_store.setValue(previous);
        return std::unexpected(QStringLiteral("your subscriptions couldn't be saved: ") + saved.error());
    }
    return {};
}

Subscriptions::SaveResult Subscriptions::upsert(const Subscription &s)
{
    m_store.modify([&s](SubscriptionsKept &kept) {
        auto match = std::find_if(kept.list.begin(), kept.list.end(), [&s](const Subscription &stored) { return replaces(stored, s); });
        if (match == kept.list.end()) {
            kept.list.push_back(s);
            return;
        }
        const QUuid id = match->id;
        *match = s;
        match->id = id;
    });
    return m_store.save();
}

bool Subscriptions::removeNamed(const QString &name, QString *saveError)
{
    const bool removed = m_store.modify([&name](SubscriptionsKept &kept) {
        return std::erase_if(kept.list, [&name](const Subscription &s) { return sameNameIgnoringCase(s.name, name); }) > 0;
    });
    const SaveResult saved = m_store.save();
    if (!saved && saveError)
        *saveError = saved.error();
    return removed;
}

void Subscriptions::dismiss(SubscriptionsKept &kept, const Subscription &s)
{
    const QString key = s.key();
    std::erase_if(kept.maybes, [&key](const Subscription &m) { return m.key() == key; });
    if (!kept.dismissed.contains(key))
        kept.dismissed.append(key);
}

Subscriptions::SaveResult Subscriptions::dismissMaybe(const Subscription &s)
{
    m_store.modify([&s](SubscriptionsKept &kept) { dismiss(kept, s); });
    return m_store.save();
}

Subscriptions::SaveResult Subscriptions::keepMaybe(const Subscription &s)
{
    const QString key = s.key();
    m_store.modify([&key](SubscriptionsKept &kept) {
        std::erase_if(kept.maybes, [&key](const Subscription &m) { return m.key() == key; });
    });
    Subscription copy = s;
    if (!copy.source)
        copy.source = Subscription::Source::You;
    return upsert(copy);
}

} // namespace mivel
