#include "trips/tripsettings.h"

#include "app/settingsstore.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace mivel {
namespace {

struct HostField {
    const char *key;
    const char *label;
    const char *usual;
    bool https; // an https address; otherwise a plain host name
};

constexpr HostField kFields[] = {
    {kMapsHostKey, "Directions open at", kUsualMapsHost, false},
    {"trips.forecastHost", "Destination forecast from", "https://api.open-meteo.com", true},
    {"trips.googleFlightsHost", "Google Flights prices at", "https://www.google.com", true},
    {"trips.skyscannerHost", "Skyscanner prices at", "https://www.skyscanner.net", true},
    {"trips.kayakHost", "Kayak prices at", "https://www.kayak.com", true},
};

const HostField *fieldOf(const QString &key)
{
    for (const HostField &field : kFields)
        if (key == QLatin1String(field.key))
            return &field;
    return nullptr;
}

QString storedText(const SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> v = settings.object(key);
    return v && v->typeId() == QMetaType::QString ? v->toString() : QString();
}

} // namespace

bool TripSettings::isPlainHost(const QString &text)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return text.size() <= 253 && plain.match(text).hasMatch();
}

bool TripSettings::isHttpsHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return text.size() <= 261 && url.isValid() && url.scheme() == QLatin1String("https") && isPlainHost(url.host())
        && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
}

QString mapsHost(const SettingsStore &settings)
{
    const QString stored = storedText(settings, QLatin1String(kMapsHostKey)).trimmed();
    return !stored.isEmpty() && TripSettings::isPlainHost(stored) ? stored : QString::fromLatin1(kUsualMapsHost);
}

TripSettings::TripSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

QVariantList TripSettings::hostFields() const
{
    QVariantList fields;
    for (const HostField &field : kFields)
        fields << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(field.key)},
                              {QStringLiteral("label"), QString::fromLatin1(field.label)},
                              {QStringLiteral("placeholder"), QString::fromLatin1(field.usual)}};
    return fields;
}

QString TripSettings::hostText(const QString &key) const
{
    return fieldOf(key) ? storedText(m_settings, key) : QString();
}

QString TripSettings::setHostText(const QString &key, const QString &text)
{
    const HostField *field = fieldOf(key);
    if (!field)
        return QStringLiteral("Not a setting of trips.");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        if (field->https && !isHttpsHost(t))
            return QStringLiteral("An https address such as %1, with nothing after the host.").arg(QLatin1String(field->usual));
        if (!field->https && !isPlainHost(t))
            return QStringLiteral("A host name such as %1; nothing else.").arg(QLatin1String(field->usual));
    }
    m_settings.setValue(key, t);
    return {};
}

} // namespace mivel
