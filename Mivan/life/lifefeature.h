#pragma once

// `LifeSettings`, what the Life settings tab binds to: its invokables write at once and
// `changed` tells the tab (and any reader on the main thread) that a "life." key changed. The
// tab's home address field edits the `HomeAddressStore` handed to `useHomeAddress`. The feature
// switches and the keys themselves are in app/lifeswitches.h.

#include "app/lifeswitches.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace mivel {

class HomeAddressStore;
class SettingsStore;

class LifeSettings : public QObject
{
    Q_OBJECT
    // The raw texts of the features in their order (for the tab's repeater).
    Q_PROPERTY(QStringList features READ featureNames CONSTANT)
    // Whether a home address store was handed over (the tab shows its field only then).
    Q_PROPERTY(bool keepsHomeAddress READ keepsHomeAddress NOTIFY homeStoreChanged)
public:
    // The longest home address kept, in characters.
    static constexpr qsizetype kMostAddressLength = 300;

    // `settings` outlives this object.
    explicit LifeSettings(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] SettingsStore &store() const { return m_settings; }

    [[nodiscard]] bool isOn(LifeFeature feature) const;
    void setOn(LifeFeature feature, bool on);

    // "life.airportMinutes": an integer of 1 or more; none (automatic) for anything else.
    [[nodiscard]] std::optional<int> airportMinutes() const;
    // Stores the minutes; 0 (automatic) and below store 0, which reads back as none.
    void setAirportMinutes(int minutes);
    // Booleans with their defaults: visa checks, parcels today and live tracking on; the
    // destination's weather and leaving for the airport off.
    [[nodiscard]] bool isVisaCheckOn() const;
    [[nodiscard]] bool isDestinationWeatherOn() const;
    [[nodiscard]] bool isLeaveForAirportOn() const;
    [[nodiscard]] bool isParcelsTodayOn() const;
    [[nodiscard]] bool isLiveTrackingOn() const;
    // "life.weekDay": the stored integer when it is 1 to 7 (1 is Sunday), else 1. A value out
    // of range never reaches a picker that indexes weekday names with it.
    [[nodiscard]] int weekBriefWeekday() const;
    // "life.passport" and "life.region" as stored text: a two-letter code or empty (automatic).
    [[nodiscard]] QString passport() const;
    [[nodiscard]] QString region() const;

    // For the settings tab (QML): raw texts in, nothing happens for a raw text that names no
    // feature; every write is stored at once.
    Q_INVOKABLE [[nodiscard]] bool featureOn(const QString &raw) const;
    Q_INVOKABLE void setFeatureOn(const QString &raw, bool on);
    Q_INVOKABLE [[nodiscard]] QString featureTitle(const QString &raw) const;
    Q_INVOKABLE [[nodiscard]] QString featureDescription(const QString &raw) const;
    // A Boolean key of the table above ("life.weather", ...), read with its default; a key
    // outside the table reads false and writes nothing.
    Q_INVOKABLE [[nodiscard]] bool flag(const QString &key) const;
    // "Read new files on their own": "files.auto" when it holds a Boolean, else the older
    // "health.detect" when it does, else on; the switch writes "files.auto".
    Q_INVOKABLE [[nodiscard]] bool filesAutomatic() const;
    Q_INVOKABLE void setFilesAutomatic(bool on);
    Q_INVOKABLE void setFlag(const QString &key, bool on);
    // 0 for automatic.
    Q_INVOKABLE [[nodiscard]] int airportMinutesChoice() const { return airportMinutes().value_or(0); }
    Q_INVOKABLE void setAirportMinutesChoice(int minutes) { setAirportMinutes(minutes); }
    Q_INVOKABLE [[nodiscard]] int weekDay() const { return weekBriefWeekday(); }
    // 1 to 7; other values are refused (nothing stored, false).
    Q_INVOKABLE bool setWeekDay(int day);
    // A two-letter code of letters (stored upper case) or empty; anything else is refused.
    Q_INVOKABLE bool setRegion(const QString &code);
    Q_INVOKABLE bool setPassport(const QString &code);
    // Live parcel tracking's texts: the carriers' hosts "life.tracking.poste", "…colissimo",
    // "…inpost", "…postnl" (a host name with an optional port; empty: that carrier isn't asked)
    // and "life.postcode" (the home postcode; empty: read from the home address). Any other key
    // reads empty and stores nothing.
    Q_INVOKABLE [[nodiscard]] QString trackingText(const QString &key) const;
    // Stores the trimmed text when it passes its check and answers ""; otherwise stores nothing
    // and answers what is wrong, in words for under the field.
    Q_INVOKABLE QString setTrackingText(const QString &key, const QString &text);
    // The store of the user's home address ("home.json"); it outlives this object.
    void useHomeAddress(HomeAddressStore *home);
    [[nodiscard]] bool keepsHomeAddress() const { return m_home != nullptr; }
    // The home address as kept ("" without a store).
    Q_INVOKABLE [[nodiscard]] QString homeAddressText() const;
    // Keeps the text trimmed and saves it; answers "" when it is saved, else what is wrong in
    // words for under the field: too long or holding line breaks or other control characters
    // (nothing kept), or the file couldn't be written (the address is kept in memory and the
    // next call saves it again, even with the same text). A text equal to the saved one writes
    // nothing.
    Q_INVOKABLE QString setHomeAddress(const QString &text);
    Q_INVOKABLE [[nodiscard]] QString regionText() const { return region(); }
    Q_INVOKABLE [[nodiscard]] QString passportText() const { return passport(); }

    // The countries the two country pickers offer: [{"code": "DE", "name": "Germany"}, ...],
    // every two-letter ISO region the locale data lists, named in the current locale (the code
    // when it has no name), sorted by name ignoring case; made once per process.
    Q_INVOKABLE [[nodiscard]] QVariantList countryChoices() const;
    // The label of a picker's automatic option for the region: "Automatic — " and the current
    // locale's region name (its code without a name, "Not set" without a region).
    Q_INVOKABLE [[nodiscard]] QString automaticRegionLabel() const;
    // What the region in effect implies, one caption line: "Dates read day first (25/11) when
    // an email doesn't say · EUR · tax year from 1 January · estimated warranties 2 years ·
    // car: TÜV / HU, Kfz-Steuer".
    Q_INVOKABLE [[nodiscard]] QString regionLine() const;

    // The "Be at the airport" picker: [{"value": 0, "label": "Automatic — 2 h, 3 h abroad"},
    // {"value": 60, "label": "1 h before"}, {"value": 90, "label": "1 h 30 before"}, … 240].
    Q_INVOKABLE [[nodiscard]] QVariantList airportChoices() const;
    // The week brief's day picker: values 1 to 7, 1 the Sunday, each labelled with the current
    // locale's weekday name.
    Q_INVOKABLE [[nodiscard]] QVariantList weekdayChoices() const;

    [[nodiscard]] QStringList featureNames() const;

Q_SIGNALS:
    // A "life." key changed (from this object or any other writer of the store).
    void changed(const QString &key);
    // The home address kept changed (also when a store is handed over).
    void homeAddressChanged();
    // A home address store was handed over.
    void homeStoreChanged();

private:
    [[nodiscard]] bool storedBool(const char *key, bool otherwise) const;
    SettingsStore &m_settings;
    HomeAddressStore *m_home = nullptr;
    bool m_homeUnsaved = false; // the last save of the address failed
};

} // namespace mivel
