#pragma once

#include "shell/launchreport.h"
#include "shell/shellservices.h"
#include "shell/statusmenu.h"
#include "platform/desktopnotifications.h"
#include "platform/instancechannel.h"
#include "platform/statusnotifier.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class QMenu;

namespace mivel {

class AccessibilityStatus;
class AudioDevices;
class AudioRouteWatch;
class Chat;
class FreedesktopSound;
class ChatConversation;
class ConversationSummon;
class GlobalShortcuts;
class HotKeys;
class MainMenuKeys;
class NoVoice;
class DictationSummon;
class SummonVoice;
class PanelController;
class PanelSummon;
class SettingsStore;
class SummonActions;

// Where the delegate lives: the process-wide values of the entry.
struct ShellEnvironment {
    SettingsStore *settings = nullptr;
    QString appFolder;        // the launch report goes here, also in a test run
    QString dataFolder;       // the stores' folder
    QStringList arguments;    // argument 0 included
    bool testRun = false;
    bool underTestHost = false; // MIVEL_TEST_HOST: a unit-test host loaded the app, the launch does nothing
};

// The operating-system services the delegate uses (not owned; null where there is none).
struct ShellPlatform {
    StatusNotifier *statusNotifier = nullptr;
    DesktopNotifications *notifications = nullptr;
    AccessibilityStatus *accessibility = nullptr;
    AudioDevices *audioDevices = nullptr;
    // The desktop's mechanism for system-wide shortcuts, found when the hot keys register.
    std::function<QCoro::Task<std::unique_ptr<GlobalShortcuts>>()> makeGlobalShortcuts;
};

// The one application delegate: brings the app up in a fixed order, owns the panel, the status
// icon and its menu for the life of the process, routes links, reopened starts and opened
// notices, and shuts down. What the areas bring (steps, menu items, routes, notice routes, busy
// work) it reads through their `Area` interface; it attaches itself to each as its `AreaShell`.
// Main thread only.
class AppDelegate : public QObject, public AreaShell
{
    Q_OBJECT
public:
    AppDelegate(const ShellEnvironment &environment, const ShellPlatform &platform, ShellServices services,
                QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch, once the application object and the areas are made. afterLaunch follows
    // 1.5 s later unless an argument begins with "--".
    void launch();
    // The long-running services; runs once.
    void startServices();
    // The checks after launch; `relaunchedFrom` is the version an update replaced.
    void afterLaunch(const std::optional<QString> &relaunchedFrom);
    // Shut-down (the application's aboutToQuit; once): the areas are cut off from the shell
    // first, so nothing they close reaches it, then each area shuts down while everything it
    // holds still exists.
    void shutDown();
    [[nodiscard]] bool shutDownDone() const { return m_shutDown; }

    // The steps of the launch and of startServices, in order: the shell's own with the areas'
    // steps in their places. Only areas that are part of this build have a step.
    [[nodiscard]] QStringList launchOrder() const;
    [[nodiscard]] QStringList serviceOrder() const;
    // The steps that ran, in order.
    [[nodiscard]] const QStringList &ranSteps() const { return m_ran; }

    // Links ("mivel://connections"), in order: each to the area that routes its host, else the
    // panel.
    void openUrls(const QList<QUrl> &urls);
    // The app was started again while it runs.
    void handleReopen();
    // A second start's request.
    void handleInstanceRequest(const InstanceRequest &request);
    // The user opened one of the app's notices.
    void openNotice(const std::optional<NoticePrompt> &prompt);
    // The user opened a notice about a saved chat.
    void openSavedChat(const QUuid &chatId);
    // Asked before an update installs while the user is away: the panel's conversation runs a
    // turn, or an area says it is busy.
    [[nodiscard]] bool isBusy() const override;

    // AreaShell
    void showPanel() override;
    [[nodiscard]] bool panelVisible() const override;
    void whenPanelShown(QObject *receiver, std::function<void()> shown) override;
    void openUrl(const QUrl &url) override { openUrls({url}); }
    void statusChanged() override;
    [[nodiscard]] QStringList arguments() const override { return m_env.arguments; }
    [[nodiscard]] bool testRun() const override { return m_env.testRun; }
    void quitApp() override;

    // The status icon was clicked: primary toggles the panel, context refreshes the menu the
    // desktop is about to show.
    void statusClicked(StatusNotifier::Click click);
    [[nodiscard]] QList<MenuEntry> statusMenu() const;
    // The status menu at the pointer: the panel's menu button, where no status icon carries it.
    void showAppMenu();
    void perform(MenuAction action);
    // Undo (Ctrl+Z when no text field takes it): the newest undoable change.
    void undoAction();
    // Icon and tooltip from the recorder's state.
    void refreshStatusTitle();
    [[nodiscard]] bool statusIconVisible() const;
    // Where the panel opens: the status icon's frame, or the point of the last click on it.
    [[nodiscard]] std::optional<QRect> anchor() const;
    [[nodiscard]] LaunchFacts launchFacts() const;
    void writeLaunchReport();

    [[nodiscard]] PanelController *panel() const { return m_panel.get(); }
    // The panel's one conversation; none before the launch made it.
    [[nodiscard]] Chat *chat() const { return m_chat.get(); }
    // What the hot keys and a snap do; none before the launch made it.
    [[nodiscard]] SummonActions *summonActions() const { return m_summon.get(); }
    [[nodiscard]] QMenu *statusMenuWidget() const { return m_statusMenu.get(); }
    [[nodiscard]] bool servicesStarted() const { return m_servicesStarted; }
    // The root's list of areas.
    [[nodiscard]] const QList<Area *> &areas() const { return m_services.areas; }

    // "Quit Mivel"; quits the application unless replaced.
    std::function<void()> quit;

public Q_SLOTS:
    // Builds the status menu again from the current state (the desktop may show it any time).
    void rebuildStatusMenu();

Q_SIGNALS:
    void launchFinished();
    void afterLaunchFinished();
    // The hot keys are registered (or could not be).
    void hotKeysRegistered();

private:
    struct LaunchStep {
        const char *name; // none: the areas' launch steps go here
        void (AppDelegate::*run)();
    };
    static std::span<const LaunchStep> launchSteps();
    // The areas' launch steps (Launch) or service steps (either Services kind), in list order.
    [[nodiscard]] QList<AreaStep> areaSteps(AreaStep::When when) const;
    [[nodiscard]] QList<AreaStep> serviceSteps() const;

    // launch steps
    void buildMainMenu();
    void makePanel();
    void makeStatusItem();
    void installAnchor();
    void installNoticeRoutes();
    void makeSummonActions();
    void startAudioWatch();
    // The voice the hot keys and the audio-device watch act on.
    [[nodiscard]] SummonVoice *summonVoice() const;
    void scheduleAfterLaunch();
    // services
    [[nodiscard]] bool startedInBackground() const;
    void registerHotKeys();
    static QCoro::Task<void> registerHotKeysWith(QPointer<AppDelegate> self);
    // The launch report once the mail source has answered.
    static QCoro::Task<void> reportLaunchWith(QPointer<AppDelegate> self);
    void saveLaunchReport(const LaunchFacts &facts);

    void togglePanel();
    [[nodiscard]] bool memoryPaused() const;

    ShellEnvironment m_env;
    ShellPlatform m_platform;
    ShellServices m_services;
    // What the areas are attached to when the root gave none.
    std::unique_ptr<ShellLink> m_ownLink;
    // The chat goes last: the panel and the adapter hold it.
    std::unique_ptr<FreedesktopSound> m_sound; // the snap cue's sound
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<ChatConversation> m_ownConversation;
    std::unique_ptr<PanelController> m_panel;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<MainMenuKeys> m_mainMenu;
    std::unique_ptr<PanelSummon> m_summonPanel;
    std::unique_ptr<ConversationSummon> m_summonChat;
    std::unique_ptr<NoVoice> m_noVoice;
    std::unique_ptr<DictationSummon> m_dictationVoice; // with the voice area's dictation
    std::unique_ptr<SummonActions> m_summon;
    std::unique_ptr<AudioRouteWatch> m_audioWatch;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<HotKeys> m_hotKeys;
    // Waiting for the panel to be made: what areas asked to hear when it is shown.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_panelShownWaiters;
    std::optional<QString> m_relaunchedFrom;
    bool m_servicesStarted = false;
    bool m_menuRebuildQueued = false;
    bool m_launched = false;
    bool m_shutDown = false;
    bool m_settingsWriteTold = false;
    bool m_panelShownAtLaunch = false; // opened as a window at launch, where no status icon shows
    QStringList m_ran;
};

} // namespace mivel
