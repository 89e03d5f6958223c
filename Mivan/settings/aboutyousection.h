#pragma once

// The General tab's "About you": what the assistant knows of the user's routine (the user
// profile) and whether it plans the day's movement on its own each morning. Read again each
// time the window comes on screen, so answers given in the first-run window show.

#include "coach/userprofile.h"

#include <QObject>

namespace mivel {

class SettingsStore;

class AboutYouSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool onboarded READ onboarded NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString goalsLine READ goalsLine NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic NOTIFY changed)

public:
    explicit AboutYouSection(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] bool onboarded() const { return m_profile.onboarded; }
    [[nodiscard]] QString name() const { return m_profile.displayName(); }
    // "Works 9:00–18:00 · trains 3× a week, 45 min · Gym, Run"
    [[nodiscard]] QString summary() const;
    // "Goals: More energy, Sleep better"; empty without goals.
    [[nodiscard]] QString goalsLine() const;
    [[nodiscard]] bool automatic() const { return m_automatic; }

    // The switch: "coach.auto" as set, and "coach.autoOffered" (the offer is answered).
    Q_INVOKABLE void setAutomatic(bool on);
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
    UserProfile m_profile;
    bool m_automatic = false;
};

} // namespace mivel
