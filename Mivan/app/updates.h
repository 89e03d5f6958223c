#pragma once

#include "app/updatefeed.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

namespace mivel {

class IdleTime;
class SettingsStore;
class UpdateInstaller;

// Settings this updater keeps.
inline constexpr auto kRelaunchedFromKey = "updates.relaunchedFrom";    // text: version an idle install replaced
inline constexpr auto kUpdateFeedKey = "updates.feedURL";               // text: overrides the build's feed
inline constexpr auto kAutomaticChecksKey = "updates.automaticChecks";  // Bool, on when unset
inline constexpr auto kAutomaticDownloadsKey = "updates.automaticDownloads"; // Bool, on when unset
inline constexpr auto kLastCheckedKey = "updates.lastChecked";          // date of the last check

// Something to tell the user about an update (a notice; `link` is a page to open, may be empty).
struct UpdateNotice {
    QString title;
    QString body;
    QUrl link;
};

// How this build finds and trusts updates.
struct UpdatesConfig {
    QUrl feed;            // the product's update feed; the setting "updates.feedURL" overrides it
    QByteArray publicKey; // raw Ed25519 key downloads must be signed with; empty: none can be verified
    AppVersion version;   // this copy's version
    QString downloadFolder; // where verified downloads wait to be installed (made 0700)
    bool testRun = false;   // a test run never starts the updater
    std::chrono::seconds checkInterval{86400};
    std::chrono::seconds firstCheckDelay{60};     // after launch, so the check doesn't slow it
    std::chrono::milliseconds idleTick{300000};   // how often a ready update looks for idle time
    double idleThreshold = 1200;                  // seconds without input before an idle install

    // The values this build was made with (feed, key and build number are set by packagers).
    static UpdatesConfig forThisBuild();
};

// Keeps the app current. It reads the update feed over HTTP(S), and an update whose download
// carries a valid signature for this build's key becomes ready: it is installed when the app
// quits, from the menu, or once the user has been idle 20 minutes while nothing is busy. An update
// that can't be verified, or that this copy can't install by itself, is never installed: the user
// is offered its download page instead. Main thread only.
class Updates : public QObject
{
    Q_OBJECT
    // Empty texts and an invalid date stand for "none".
    Q_PROPERTY(QString ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString available READ available NOTIFY availableChanged)
    Q_PROPERTY(QDateTime lastChecked READ lastChecked NOTIFY lastCheckedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(int checks READ checks NOTIFY checksChanged)
public:
    enum class CheckKind { Scheduled, UserInitiated };

    Updates(UpdatesConfig config, SettingsStore &settings, std::unique_ptr<IdleTime> idle,
            std::unique_ptr<UpdateInstaller> installer, QObject *parent = nullptr);
    ~Updates() override;

    // Display version of an update that is downloaded, verified and installs on quit.
    [[nodiscard]] QString ready() const { return m_ready; }
    // Display version of an update found by a scheduled check: a gentle reminder for the menu.
    [[nodiscard]] QString available() const { return m_available; }
    [[nodiscard]] QDateTime lastChecked() const { return m_lastChecked; }
    [[nodiscard]] bool running() const { return m_running; }
    // Why the last check failed; empty when it didn't.
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] int checks() const { return m_checks; }

    // Asked before an idle-time install; the launch supplies it. Answers false until then.
    void setIsBusy(std::function<bool()> isBusy);
    // Where notices go (the notifier); none until set.
    void setNoticeHook(std::function<void(const UpdateNotice &)> hook);
    // Ends the app after an update was put in place for a relaunch (QCoreApplication::quit by default).
    void setQuitHook(std::function<void()> quit);

    // Whether this copy has an update feed to read (the build's or the setting's).
    [[nodiscard]] bool hasFeed() const { return !feedUrl().isEmpty(); }
    // Starts the updater once, outside a test run and with a feed: scheduled checks and install
    // on quit. Without a feed there is nothing to check: it stays stopped.
    void start();
    // The updates section's switch: automatic checks and automatic downloads together.
    // Nothing before start().
    void setAutomatic(bool on);
    [[nodiscard]] bool automaticChecks() const;
    [[nodiscard]] bool automaticDownloads() const;
    // A check the user asked for; its outcome is told as a notice. Nothing before start().
    void checkForUpdates();
    // Installs the ready update now and relaunches; without one, checks as the user asked.
    void installNow();
    // At quit (start() connects it): puts a ready update in place, without a relaunch.
    void installOnQuit();
    // Whether a ready update waits to be installed.
    [[nodiscard]] bool canInstallNow() const { return bool(m_installNow); }

    // One update cycle; tests await it. Nothing before start().
    QCoro::Task<> check(CheckKind kind);
    // One tick of the idle-install timer.
    QCoro::Task<> idleTick();

    // "updates.relaunchedFrom", removed as it is read (once at launch).
    static std::optional<QString> takeRelaunchedFrom(SettingsStore &settings);
    static std::optional<QString> takeRelaunchedFrom();
    // This copy's version as shown: shownVersion() of this build, "1.4 (build 57)".
    static QString versionText();
    // The word when a check the user asked for found nothing newer.
    [[nodiscard]] static QString newestVersionText(const AppVersion &version);

Q_SIGNALS:
    void readyChanged();
    void availableChanged();
    void lastCheckedChanged();
    void runningChanged();
    void problemChanged();
    void checksChanged();

private:
    QCoro::Task<std::expected<std::optional<UpdateItem>, QString>> findUpdate();
    QCoro::Task<std::expected<QString, QString>> download(UpdateItem item);
    [[nodiscard]] QUrl feedUrl() const;
    [[nodiscard]] bool verifiable(const UpdateItem &item) const;
    void becomeReady(const UpdateItem &item, const QString &file);
    void installReady();
    void offerDownload(const UpdateItem &item);
    void notify(UpdateNotice notice);
    void scheduleCheck(std::chrono::milliseconds delay);

    void setReady(const QString &value);
    void setAvailable(const QString &value);
    void setLastChecked(const QDateTime &value);
    void setRunning(bool value);
    void setProblem(const QString &value);

    UpdatesConfig m_config;
    SettingsStore &m_settings;
    std::unique_ptr<IdleTime> m_idle;
    std::unique_ptr<UpdateInstaller> m_installer;
    QNetworkAccessManager *m_network;
    QTimer *m_idleTimer;
    QTimer *m_checkTimer;

    QString m_ready;
    QString m_available;
    QDateTime m_lastChecked;
    bool m_running = false;
    QString m_problem;
    int m_checks = 0;

    std::function<bool()> m_isBusy = [] { return false; };
    std::function<void(const UpdateNotice &)> m_notice;
    std::function<void()> m_quit;
    std::function<void()> m_installNow;
    QString m_readyFile;
    bool m_installed = false;
    bool m_installingWhileIdle = false;
    bool m_checking = false;
    bool m_userWaiting = false;
    bool m_ticking = false;
    // Set first thing in the destructor; the coroutines hold it and end when it is.
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};

} // namespace mivel
