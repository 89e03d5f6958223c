#pragma once

// The one controller of the first-run window. `show` loads the stored profile and autonomy
// level into the model (the name filled from the account when empty), back at the welcome step,
// and opens the window or brings it forward. The two ways out: `finish` ("Start using Mivel")
// stores the profile marked onboarded and "pro.autonomy", closes the window and shows the
// panel; `skip` ("Skip for now") only sets "onboarding.skipped". Closing the window hides it and
// stores nothing: the next `show` starts again from the stored answers. When the settings can't
// be written, finishing leaves the window open on its last step with the answers as they were
// and `saveError` saying why; pressing the button again tries again.
//
//   OnboardingWindow firstRun({settings, showPanel, openSettings});
//   if (OnboardingWindow::due(settings)) firstRun.show(); else showPanel();

#include "onboarding/onboardingmodel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <memory>

class QQmlEngine;

namespace mivel {
namespace onboarding {
class ChoiceImages;
}

class SettingsStore;

class OnboardingWindow : public QObject
{
    Q_OBJECT
    // Why the last finish couldn't store the answers; empty otherwise (and at every `show`).
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)

public:
    struct Services {
        SettingsStore &settings;
        std::function<void()> showPanel;
        // The settings window at a tab ("ai"); none: the rows that would open it are hidden.
        std::function<void(const QString &tab)> openSettings;
        // The backup's restore window; none: the welcome page offers no restore.
        std::function<void()> showRestore;
        // The key that opens the panel ("Alt+Space"); empty when none is bound.
        std::function<QString()> summonKey;
        // The data folder, whose "Onboarding" folder may hold the steps' videos.
        QString dataFolder;
        // The account's first name; none: the GECOS field's first word.
        std::function<QString()> accountFirstName;
        // Looks for the user's mail accounts (the connect page's mail row); none: no mail row.
        std::function<QCoro::Task<std::optional<OnboardingModel::MailFound>>()> readMail;
        // Whether the app's icon is drawn in a status area; none: it isn't.
        std::function<bool()> statusIcon;
        // Whether a wearable holds a sign-in; none: no wearables row.
        std::function<bool()> wearableConnected = {};
    };

    static constexpr auto kAutonomyKey = "pro.autonomy";
    static constexpr auto kSkippedKey = "onboarding.skipped";

    explicit OnboardingWindow(Services services, QObject *parent = nullptr);
    ~OnboardingWindow() override;

    // The window opens by itself at launch: the profile isn't marked onboarded and the user
    // didn't skip.
    [[nodiscard]] static bool due(const SettingsStore &settings);

    void show();
    Q_INVOKABLE void finish();
    Q_INVOKABLE void skip();

    [[nodiscard]] OnboardingModel &model() { return *m_model; }
    // The open (or hidden) window; none before the first show and after finishing or skipping.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    // Why the window couldn't be made; empty when it was.
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] QString saveError() const { return m_saveError; }

Q_SIGNALS:
    void finished();
    void skipped();
    // The user closed the window with its close button (nothing stored).
    void dismissed();
    void saveErrorChanged();

private:
    void build();
    void forgetWindow();
    void setSaveError(const QString &error);

    Services m_services;
    OnboardingModel *m_model = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::shared_ptr<onboarding::ChoiceImages> m_pictures;
    QPointer<QQuickWindow> m_window;
    // Windows closed by finishing or skipping, deleted once the event loop is back (or with the
    // controller, before the engine they were made in).
    QList<QPointer<QQuickWindow>> m_retired;
    QString m_problem;
    QString m_saveError;
};

} // namespace mivel
