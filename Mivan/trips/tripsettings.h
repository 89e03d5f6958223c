#pragma once

// The trips' own settings as Settings › Life edits them: the hosts the trip features reach
// ("trips.mapsHost" for directions, "trips.forecastHost" for the destination's forecast, and
// the three flight-price sites). Each field stores its trimmed text only when it passes its
// check (an empty text stores empty: the usual host is used) and otherwise says what is wrong.
// The switches, the passport and the airport minutes are "life." keys, edited through
// LifeSettings.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class SettingsStore;

inline constexpr auto kMapsHostKey = "trips.mapsHost";
inline constexpr auto kUsualMapsHost = "maps.google.com";

// The directions host: the stored host name when it is a plain host name, else the usual one.
[[nodiscard]] QString mapsHost(const SettingsStore &settings);

class TripSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the trips area")
    // The fields in their order: [{"key", "label", "placeholder"}].
    Q_PROPERTY(QVariantList hostFields READ hostFields CONSTANT)
public:
    // `settings` outlives this object.
    explicit TripSettings(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] QVariantList hostFields() const;
    // The stored text of a field's key; "" for any other key.
    Q_INVOKABLE [[nodiscard]] QString hostText(const QString &key) const;
    // Stores the trimmed text when it passes the key's check and answers ""; otherwise stores
    // nothing and answers what is wrong, in words for under the field.
    Q_INVOKABLE QString setHostText(const QString &key, const QString &text);

    // The checks, for the readers and tests: a host name of letters, digits, dots and dashes
    // (at most 253 characters); an https address with a host and nothing after it.
    [[nodiscard]] static bool isPlainHost(const QString &text);
    [[nodiscard]] static bool isHttpsHost(const QString &text);

private:
    SettingsStore &m_settings;
};

} // namespace mivel
