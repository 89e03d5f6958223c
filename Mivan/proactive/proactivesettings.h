#pragma once

// The user's choices for what the assistant does on its own: the morning brief and the evening
// wind-down (how they come: "show", "notify" or "off", and from which hour), the end-of-day
// recap, preparing meetings, the low-disk warning and suggesting automations from habits.
// Read from the settings store once, when made; every assignment is written under its key at
// once (also when the value doesn't change), so the checks read the current choice each time.
// A stored value of the wrong type reads as the default: a Bool or Int setting takes a stored
// Boolean or number (a number outside the Int range, or not finite, is not one), a String
// setting takes a stored text, or a number or Boolean in its text form.
// One instance, made by the proactive area; main thread only.

#include <QObject>
#include <QString>

namespace mivel {

class SettingsStore;

class ProactiveSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool recap READ recap WRITE setRecap NOTIFY changed)
    Q_PROPERTY(int recapHour READ recapHour WRITE setRecapHour NOTIFY changed)
    Q_PROPERTY(bool meetingPrep READ meetingPrep WRITE setMeetingPrep NOTIFY changed)
    Q_PROPERTY(int prepMinutes READ prepMinutes WRITE setPrepMinutes NOTIFY changed)
    Q_PROPERTY(bool diskAlert READ diskAlert WRITE setDiskAlert NOTIFY changed)
    Q_PROPERTY(int diskAlertGB READ diskAlertGB WRITE setDiskAlertGB NOTIFY changed)
    Q_PROPERTY(bool habitSuggestions READ habitSuggestions WRITE setHabitSuggestions NOTIFY changed)
    Q_PROPERTY(QString brief READ brief WRITE setBrief NOTIFY changed)
    Q_PROPERTY(int briefHour READ briefHour WRITE setBriefHour NOTIFY changed)
    Q_PROPERTY(bool briefSpeak READ briefSpeak WRITE setBriefSpeak NOTIFY changed)
    Q_PROPERTY(QString briefCity READ briefCity WRITE setBriefCity NOTIFY changed)
    Q_PROPERTY(QString evening READ evening WRITE setEvening NOTIFY changed)
    Q_PROPERTY(int eveningHour READ eveningHour WRITE setEveningHour NOTIFY changed)

public:
    explicit ProactiveSettings(SettingsStore &store, QObject *parent = nullptr);

    [[nodiscard]] bool recap() const { return m_recap; }
    [[nodiscard]] int recapHour() const { return m_recapHour; }
    [[nodiscard]] bool meetingPrep() const { return m_meetingPrep; }
    [[nodiscard]] int prepMinutes() const { return m_prepMinutes; }
    [[nodiscard]] bool diskAlert() const { return m_diskAlert; }
    [[nodiscard]] int diskAlertGB() const { return m_diskAlertGB; }
    [[nodiscard]] bool habitSuggestions() const { return m_habitSuggestions; }
    [[nodiscard]] QString brief() const { return m_brief; }
    [[nodiscard]] int briefHour() const { return m_briefHour; }
    [[nodiscard]] bool briefSpeak() const { return m_briefSpeak; }
    [[nodiscard]] QString briefCity() const { return m_briefCity; }
    [[nodiscard]] QString evening() const { return m_evening; }
    [[nodiscard]] int eveningHour() const { return m_eveningHour; }

    void setRecap(bool on);
    void setRecapHour(int hour);
    void setMeetingPrep(bool on);
    void setPrepMinutes(int minutes);
    void setDiskAlert(bool on);
    void setDiskAlertGB(int gigabytes);
    void setHabitSuggestions(bool on);
    void setBrief(const QString &mode);
    void setBriefHour(int hour);
    void setBriefSpeak(bool on);
    void setBriefCity(const QString &city);
    void setEvening(const QString &mode);
    void setEveningHour(int hour);

    // How the brief or the wind-down comes, as the checks read a mode text: "off" and "show"
    // as they say, any other text (the empty one too) as a notification.
    enum class Delivery { Show, Notify, Off };
    [[nodiscard]] static Delivery delivery(const QString &mode);

    static constexpr auto kRecap = "pro.recap";
    static constexpr auto kRecapHour = "pro.recapHour";
    static constexpr auto kMeetingPrep = "pro.meetingPrep";
    static constexpr auto kPrepMinutes = "pro.prepMinutes";
    static constexpr auto kDiskAlert = "pro.diskAlert";
    static constexpr auto kDiskAlertGB = "pro.diskAlertGB";
    static constexpr auto kHabits = "pro.habits";
    static constexpr auto kBrief = "pro.brief";
    static constexpr auto kBriefHour = "pro.briefHour";
    static constexpr auto kBriefSpeak = "pro.briefSpeak";
    static constexpr auto kBriefCity = "pro.briefCity";
    static constexpr auto kEvening = "pro.evening";
    static constexpr auto kEveningHour = "pro.eveningHour";

Q_SIGNALS:
    void changed();

private:
    void write(const char *key, const QVariant &value);

    SettingsStore &m_store;
    bool m_recap = true;
    int m_recapHour = 18;
    bool m_meetingPrep = true;
    int m_prepMinutes = 5;
    bool m_diskAlert = true;
    int m_diskAlertGB = 15;
    bool m_habitSuggestions = true;
    QString m_brief = QStringLiteral("show");
    int m_briefHour = 7;
    bool m_briefSpeak = false;
    QString m_briefCity;
    QString m_evening = QStringLiteral("show");
    int m_eveningHour = 21;
};

} // namespace mivel
