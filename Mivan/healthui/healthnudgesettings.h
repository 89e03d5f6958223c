#pragma once

// The switches of the health nudges in Settings › Health ("Nudges from your health"): recheck
// reminders, dinner ideas, break reminders. Each starts from what is stored (on unless the key
// holds false) and writes its Boolean at once when the user flips it, never when the page is
// first shown; the next check of the nudges reads it. The dinner switch is offered only where
// meals are logged (`dinnersOffered`), as the dinner idea reads nothing else.

#include <QObject>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthNudgeSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool retests READ retests WRITE setRetests NOTIFY changed)
    Q_PROPERTY(bool dinners READ dinners WRITE setDinners NOTIFY changed)
    Q_PROPERTY(bool breaks READ breaks WRITE setBreaks NOTIFY changed)
    Q_PROPERTY(bool dinnersOffered READ dinnersOffered CONSTANT)

public:
    HealthNudgeSettings(SettingsStore &settings, bool dinnersOffered, QObject *parent = nullptr);

    [[nodiscard]] bool retests() const { return m_retests; }
    [[nodiscard]] bool dinners() const { return m_dinners; }
    [[nodiscard]] bool breaks() const { return m_breaks; }
    [[nodiscard]] bool dinnersOffered() const { return m_dinnersOffered; }
    void setRetests(bool on);
    void setDinners(bool on);
    void setBreaks(bool on);

Q_SIGNALS:
    void changed();

private:
    void write(bool &field, const char *key, bool on);

    SettingsStore &m_settings;
    bool m_dinnersOffered;
    bool m_retests;
    bool m_dinners;
    bool m_breaks;
};

} // namespace mivel::health
