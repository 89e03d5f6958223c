#pragma once

// The General tab's "About you": what the assistant knows of the user's routine (the user
// profile) and whether it plans the day's movement on its own each morning. Read again each
// time the window comes on screen, so answers given in the first-run window show.

#include "coach/userprofile.h"

#include <QObject>

#include <functional>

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
    // "Set up Mivel…" / "Change my answers…" opens the first-run window.
    Q_PROPERTY(bool canSetUp READ canSetUp CONSTANT)

public:
    // `setUp` opens the first-run window; none: no button.
    explicit AboutYouSection(SettingsStore &settings, QObject *parent = nullptr, std::function<void()> setUp = {});

    [[nodiscard]] bool onboarded() const { return m_profile.onboarded; }
    [[nodiscard]] QString name() const { return m_profile.displayName(); }
    // "Works 9:00–18:00 · trains 3× a week, 45 min · Gym, Run"; the training and the
    // activities only when the user answered the movement pages, the activities only when any.
    [[nodiscard]] QString summary() const;
    // "Goals: More energy, Sleep better"; empty without goals or movement answers.
    [[nodiscard]] QString goalsLine() const;
    [[nodiscard]] bool automatic() const { return m_automatic; }
    [[nodiscard]] bool canSetUp() const { return bool(m_setUp); }

    // The switch: "coach.auto" as set, and "coach.autoOffered" (the offer is answered).
    Q_INVOKABLE void setAutomatic(bool on);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setUp();

Q_SIGNALS:
    void changed();

private:
    // The user went through the movement pages (they come with help for health).
    [[nodiscard]] bool movementAnswered() const;

    SettingsStore &m_settings;
    UserProfile m_profile;
    bool m_automatic = false;
    std::function<void()> m_setUp;
};

} // namespace mivel
