#include "life/lifefeature.h"

#include "app/skeletondate.h"

#include "app/regions.h"
#include "app/settingsstore.h"
#include "life/homeaddress.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QVariantMap>

#include <unicode/uloc.h>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// The Boolean keys and their defaults.
struct FlagKey {
    const char *key;
    bool otherwise;
};
constexpr FlagKey kFlags[] = {
    {lifekeys::kVisaCheck, true},    {lifekeys::kWeather, false},      {lifekeys::kMaps, false},
    {lifekeys::kParcelsToday, true}, {lifekeys::kLiveTracking, true}, {lifekeys::kLocalWeather, false},
};

const FlagKey *flagKey(const QString &key)
{
    for (const FlagKey &f : kFlags)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

std::optional<QString> storedText(const SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> value = settings.object(key);
    if (!value || value->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

bool isRegionCode(const QString &code)
{
    return code.size() == 2 && code.at(0).isLetter() && code.at(1).isLetter() && code.at(0).unicode() < 128
           && code.at(1).unicode() < 128;
}

QString localeRegion()
{
    const QString name = QLocale().name();
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    return cut > 0 ? name.mid(cut + 1) : QString();
}

} // namespace

LifeSettings::LifeSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("life.")))
            Q_EMIT changed(key);
    });
}

bool LifeSettings::storedBool(const char *key, bool otherwise) const
{
    return m_settings.storedBool(QString::fromLatin1(key), otherwise);
}

bool LifeSettings::isOn(LifeFeature feature) const
{
    return isLifeFeatureOn(m_settings, feature);
}

void LifeSettings::setOn(LifeFeature feature, bool on)
{
    m_settings.setValue(lifeFeatureKey(feature), on);
}

std::optional<int> LifeSettings::airportMinutes() const
{
    return lifeAirportMinutes(m_settings);
}

void LifeSettings::setAirportMinutes(int minutes)
{
    m_settings.setValue(QString::fromLatin1(lifekeys::kAirportMinutes), std::max(0, minutes));
}

bool LifeSettings::isVisaCheckOn() const
{
    return storedBool(lifekeys::kVisaCheck, true);
}

bool LifeSettings::isDestinationWeatherOn() const
{
    return storedBool(lifekeys::kWeather, false);
}

bool LifeSettings::isLeaveForAirportOn() const
{
    return storedBool(lifekeys::kMaps, false);
}

bool LifeSettings::isParcelsTodayOn() const
{
    return storedBool(lifekeys::kParcelsToday, true);
}

bool LifeSettings::isLiveTrackingOn() const
{
    return storedBool(lifekeys::kLiveTracking, true);
}

int LifeSettings::weekBriefWeekday() const
{
    const std::optional<qint64> day = storedWholeNumber(m_settings, QString::fromLatin1(lifekeys::kWeekDay));
    return day && *day >= 1 && *day <= 7 ? int(*day) : 1;
}

QString LifeSettings::passport() const
{
    return storedText(m_settings, QString::fromLatin1(lifekeys::kPassport)).value_or(QString());
}

QString LifeSettings::region() const
{
    return storedText(m_settings, QString::fromLatin1(lifekeys::kRegion)).value_or(QString());
}

bool LifeSettings::featureOn(const QString &raw) const
{
    const std::optional<LifeFeature> feature = lifeFeatureFromRaw(raw);
    return feature ? isOn(*feature) : false;
}

void LifeSettings::setFeatureOn(const QString &raw, bool on)
{
    if (const std::optional<LifeFeature> feature = lifeFeatureFromRaw(raw))
        setOn(*feature, on);
}

QString LifeSettings::featureTitle(const QString &raw) const
{
    const std::optional<LifeFeature> feature = lifeFeatureFromRaw(raw);
    return feature ? lifeFeatureTitle(*feature) : QString();
}

QString LifeSettings::featureDescription(const QString &raw) const
{
    const std::optional<LifeFeature> feature = lifeFeatureFromRaw(raw);
    return feature ? lifeFeatureDescription(*feature) : QString();
}

bool LifeSettings::flag(const QString &key) const
{
    const FlagKey *f = flagKey(key);
    return f ? storedBool(f->key, f->otherwise) : false;
}

void LifeSettings::setFlag(const QString &key, bool on)
{
    if (flagKey(key))
        m_settings.setValue(key, on);
}

bool LifeSettings::filesAutomatic() const
{
    for (const char *key : {"files.auto", "health.detect"}) {
        const std::optional<QVariant> value = m_settings.object(QLatin1String(key));
        if (value && value->typeId() == QMetaType::Bool)
            return value->toBool();
    }
    return true;
}

void LifeSettings::setFilesAutomatic(bool on)
{
    m_settings.setValue(QStringLiteral("files.auto"), on);
}

bool LifeSettings::setWeekDay(int day)
{
    if (day < 1 || day > 7)
        return false;
    m_settings.setValue(QString::fromLatin1(lifekeys::kWeekDay), day);
    return true;
}

bool LifeSettings::setRegion(const QString &code)
{
    if (!code.isEmpty() && !isRegionCode(code))
        return false;
    m_settings.setValue(QString::fromLatin1(lifekeys::kRegion), code.toUpper());
    return true;
}

namespace {

bool isTrackingHostKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("life.tracking.poste"), QStringLiteral("life.tracking.colissimo"),
                                  QStringLiteral("life.tracking.inpost"), QStringLiteral("life.tracking.postnl")};
    return keys.contains(key);
}

} // namespace

QString LifeSettings::trackingText(const QString &key) const
{
    if (!isTrackingHostKey(key) && key != QLatin1String(lifekeys::kPostcode))
        return {};
    const std::optional<QVariant> v = m_settings.object(key);
    return v && v->typeId() == QMetaType::QString ? v->toString() : QString();
}

QString LifeSettings::setTrackingText(const QString &key, const QString &text)
{
    const QString t = text.trimmed();
    if (isTrackingHostKey(key)) {
        // A name with an optional port: nothing that would change the address's shape.
        static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(:\\d{1,5})?$"));
        const QRegularExpressionMatch m = host.match(t);
        if (!t.isEmpty() && (!m.hasMatch() || (m.hasCaptured(1) && m.captured(1).mid(1).toInt() > 65535)))
            return QStringLiteral("A host name such as tracking.example.com, with an optional :port; nothing else.");
    } else if (key == QLatin1String(lifekeys::kPostcode)) {
        static const QRegularExpression postcode(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 -]{0,10}$"));
        if (!t.isEmpty() && !postcode.match(t).hasMatch())
            return QStringLiteral("A postcode of letters and digits, at most 11 characters.");
    } else {
        return QStringLiteral("Not a setting of live parcel tracking.");
    }
    m_settings.setValue(key, t);
    return {};
}

void LifeSettings::useHomeAddress(HomeAddressStore *home)
{
    if (home == m_home)
        return;
    m_home = home;
    m_homeUnsaved = false;
    Q_EMIT homeStoreChanged();
    Q_EMIT homeAddressChanged();
}

QString LifeSettings::homeAddressText() const
{
    return m_home ? m_home->address() : QString();
}

QString LifeSettings::setHomeAddress(const QString &text)
{
    if (!m_home)
        return QStringLiteral("The home address isn't kept in this window.");
    const QString t = text.trimmed();
    if (t.size() > kMostAddressLength)
        return QStringLiteral("An address of at most %1 characters; this one has %2.").arg(kMostAddressLength).arg(t.size());
    for (const QChar c : t) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return QStringLiteral("Write the address on one line, without tabs.");
    }
    if (t == m_home->address() && !m_homeUnsaved)
        return {};
    const std::expected<void, QString> saved = m_home->setAddress(t);
    m_homeUnsaved = !saved.has_value();
    // The store holds the new text either way; its readers have it at once.
    Q_EMIT homeAddressChanged();
    if (!saved)
        return saved.error() + QStringLiteral(". Until it is saved the address is kept only while Mivel runs; press Return to try again.");
    return {};
}

bool LifeSettings::setPassport(const QString &code)
{
    if (!code.isEmpty() && !isRegionCode(code))
        return false;
    m_settings.setValue(QString::fromLatin1(lifekeys::kPassport), code.toUpper());
    return true;
}

QVariantList LifeSettings::countryChoices() const
{
    static const QVariantList choices = [] {
        QList<std::pair<QString, QString>> pairs;
        for (const char *const *code = uloc_getISOCountries(); *code; ++code) {
            const QString c = QString::fromLatin1(*code);
            if (!isRegionCode(c))
                continue;
            pairs.append({c, regionName(c, std::nullopt)});
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(pairs.begin(), pairs.end(),
                         [&](const auto &a, const auto &b) { return collator.compare(a.second, b.second) < 0; });
        QVariantList list;
        for (const auto &[code, name] : pairs)
            list.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
        return list;
    }();
    return choices;
}

QString LifeSettings::automaticRegionLabel() const
{
    const QString own = localeRegion();
    const QString name = own.isEmpty() ? QStringLiteral("Not set") : regionName(own, std::nullopt);
    return QStringLiteral("Automatic — ") + name;
}

QString LifeSettings::regionLine() const
{
    const HomeRegion home = homeRegion(m_settings);
    const QString region = home.region;
    const auto [month, day] = taxYearStart(region);
    const QString taxStart = formattedDay(QDate(2026, month, day), DayForm::DayLongMonth);
    const int years = estimatedWarrantyYears(region);
    const auto [inspection, tax] = vehicleCheckNames(region);
    return QStringLiteral("Dates read ")
           + (readsMonthFirst(region) ? QStringLiteral("month first (11/25)") : QStringLiteral("day first (25/11)"))
           + QStringLiteral(" when an email doesn't say · ") + home.homeCurrency() + QStringLiteral(" · tax year from ")
           + taxStart + QStringLiteral(" · estimated warranties ") + QString::number(years) + QStringLiteral(" year")
           + (years == 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" · car: ") + inspection
           + QStringLiteral(", ") + tax;
}

QVariantList LifeSettings::airportChoices() const
{
    QVariantList choices{QVariantMap{{QStringLiteral("value"), 0}, {QStringLiteral("label"), QStringLiteral("Automatic — 2 h, 3 h abroad")}}};
    for (int minutes = 60; minutes <= 240; minutes += 30) {
        const QString label = minutes % 60 == 0
                                  ? QStringLiteral("%1 h before").arg(minutes / 60)
                                  : QStringLiteral("%1 h %2 before").arg(minutes / 60).arg(minutes % 60);
        choices << QVariantMap{{QStringLiteral("value"), minutes}, {QStringLiteral("label"), label}};
    }
    return choices;
}

QVariantList LifeSettings::weekdayChoices() const
{
    QVariantList choices;
    const QLocale locale;
    for (int value = 1; value <= 7; ++value) {
        // Value 1 is Sunday; Qt numbers Monday 1 to Sunday 7.
        const int qtDay = value == 1 ? 7 : value - 1;
        choices << QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), locale.standaloneDayName(qtDay, QLocale::LongFormat)}};
    }
    return choices;
}

QStringList LifeSettings::featureNames() const
{
    QStringList names;
    for (const LifeFeature f : allLifeFeatures())
        names << lifeFeatureRaw(f);
    return names;
}

} // namespace mivel
