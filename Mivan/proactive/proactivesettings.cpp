#include "proactive/proactivesettings.h"

#include "app/settingsstore.h"

#include <climits>
#include <cmath>
#include <optional>

namespace mivel {
namespace {

// A stored number as a double (settings come back as int, 64-bit or double).
std::optional<double> storedNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

bool readBool(SettingsStore &store, const char *key, bool otherwise)
{
    const std::optional<QVariant> value = store.object(QLatin1String(key));
    if (!value)
        return otherwise;
    const std::optional<double> n = storedNumber(*value);
    if (!n || !std::isfinite(*n))
        return otherwise;
    return *n != 0;
}

int readInt(SettingsStore &store, const char *key, int otherwise)
{
    const std::optional<QVariant> value = store.object(QLatin1String(key));
    if (!value)
        return otherwise;
    const std::optional<double> n = storedNumber(*value);
    // Checked as a double first: a huge or non-finite number is no Int.
    if (!n || !std::isfinite(*n) || *n < double(INT_MIN) || *n > double(INT_MAX))
        return otherwise;
    return int(std::trunc(*n));
}

QString readString(SettingsStore &store, const char *key, const QString &otherwise)
{
    const std::optional<QVariant> value = store.object(QLatin1String(key));
    if (!value)
        return otherwise;
    switch (value->typeId()) {
    case QMetaType::QString:
        return value->toString();
    case QMetaType::Bool:
        return value->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value->toLongLong());
    case QMetaType::Double:
        return QString::number(value->toDouble(), 'g', 17);
    default:
        return otherwise;
    }
}

} // namespace

ProactiveSettings::ProactiveSettings(SettingsStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_recap = readBool(store, kRecap, m_recap);
    m_recapHour = readInt(store, kRecapHour, m_recapHour);
    m_meetingPrep = readBool(store, kMeetingPrep, m_meetingPrep);
    m_prepMinutes = readInt(store, kPrepMinutes, m_prepMinutes);
    m_diskAlert = readBool(store, kDiskAlert, m_diskAlert);
    m_diskAlertGB = readInt(store, kDiskAlertGB, m_diskAlertGB);
    m_habitSuggestions = readBool(store, kHabits, m_habitSuggestions);
    m_briefHour = readInt(store, kBriefHour, m_briefHour);
    m_briefSpeak = readBool(store, kBriefSpeak, m_briefSpeak);
    m_eveningHour = readInt(store, kEveningHour, m_eveningHour);
    m_brief = readString(store, kBrief, m_brief);
    m_briefCity = readString(store, kBriefCity, m_briefCity);
    m_evening = readString(store, kEvening, m_evening);
}

ProactiveSettings::Delivery ProactiveSettings::delivery(const QString &mode)
{
    if (mode == QLatin1String("off"))
        return Delivery::Off;
    if (mode == QLatin1String("show"))
        return Delivery::Show;
    return Delivery::Notify;
}

void ProactiveSettings::write(const char *key, const QVariant &value)
{
    m_store.setValue(QLatin1String(key), value);
    Q_EMIT changed();
}

// Every assignment writes, also of the value already held.
void ProactiveSettings::setRecap(bool on) { m_recap = on; write(kRecap, on); }
void ProactiveSettings::setRecapHour(int hour) { m_recapHour = hour; write(kRecapHour, hour); }
void ProactiveSettings::setMeetingPrep(bool on) { m_meetingPrep = on; write(kMeetingPrep, on); }
void ProactiveSettings::setPrepMinutes(int minutes) { m_prepMinutes = minutes; write(kPrepMinutes, minutes); }
void ProactiveSettings::setDiskAlert(bool on) { m_diskAlert = on; write(kDiskAlert, on); }
void ProactiveSettings::setDiskAlertGB(int gigabytes) { m_diskAlertGB = gigabytes; write(kDiskAlertGB, gigabytes); }
void ProactiveSettings::setHabitSuggestions(bool on) { m_habitSuggestions = on; write(kHabits, on); }
void ProactiveSettings::setBrief(const QString &mode) { m_brief = mode; write(kBrief, mode); }
void ProactiveSettings::setBriefHour(int hour) { m_briefHour = hour; write(kBriefHour, hour); }
void ProactiveSettings::setBriefSpeak(bool on) { m_briefSpeak = on; write(kBriefSpeak, on); }
void ProactiveSettings::setBriefCity(const QString &city) { m_briefCity = city; write(kBriefCity, city); }
void ProactiveSettings::setEvening(const QString &mode) { m_evening = mode; write(kEvening, mode); }
void ProactiveSettings::setEveningHour(int hour) { m_eveningHour = hour; write(kEveningHour, hour); }

} // namespace mivel
