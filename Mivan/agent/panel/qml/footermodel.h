#pragma once

// The panel footer's view model: which engine answers (label, readiness dot, tip), the engine
// menu, and the footer's actions (automations, the day, the dashboard, history, the big window,
// a new chat, settings, closing, and the hidden Ctrl+N and Ctrl+. keys). Every change of the
// engine settings (another engine, a corrected address, a model) checks the engine's health
// again, so a stale "couldn't reach" never outlives its cause.

#include "agent/engines/engine.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class EngineSettings;
class PanelContext;

class FooterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(QString engineLabel READ engineLabel NOTIFY engineChanged)
    Q_PROPERTY(bool engineReady READ engineReady NOTIFY engineChanged)
    Q_PROPERTY(QString engineHelp READ engineHelp NOTIFY engineChanged)
    Q_PROPERTY(QString bigWindowHelp READ bigWindowHelp NOTIFY turnsChanged)
    Q_PROPERTY(bool automationsAvailable READ automationsAvailable CONSTANT)
    // Whether the windows the footer's buttons open are part of this build: a button whose
    // window doesn't exist is hidden, never a button that does nothing.
    Q_PROPERTY(bool dayAvailable READ dayAvailable CONSTANT)
    Q_PROPERTY(bool dashboardAvailable READ dashboardAvailable CONSTANT)
    Q_PROPERTY(bool settingsAvailable READ settingsAvailable CONSTANT)
    // The app's menu can be shown from the panel (the button shows while the panel is a window).
    Q_PROPERTY(bool appMenuAvailable READ appMenuAvailable CONSTANT)

public:
    explicit FooterModel(PanelContext &context);

    [[nodiscard]] QString engineLabel() const;
    [[nodiscard]] bool engineReady() const;
    [[nodiscard]] QString engineHelp() const;
    [[nodiscard]] QString bigWindowHelp() const;
    [[nodiscard]] bool automationsAvailable() const;
    [[nodiscard]] bool dayAvailable() const;
    [[nodiscard]] bool dashboardAvailable() const;
    [[nodiscard]] bool settingsAvailable() const;
    [[nodiscard]] bool appMenuAvailable() const;

    // The engine the chat will use: its own fixed engine, else the selected kind's.
    [[nodiscard]] EnginePtr currentEngine() const;
    [[nodiscard]] EngineSettings *engines() const;

    // [{title, checked, enabled}] per engine kind; then a separator (null) and "Engine settings…"
    // when the settings window is part of the build.
    Q_INVOKABLE QVariantList engineMenu() const;
    Q_INVOKABLE void chooseMenuItem(int index);
    // Selects the kind and checks the engine's health again.
    void chooseEngine(int kind);

    Q_INVOKABLE void toggleAutomations();
    Q_INVOKABLE void toggleHistory();
    Q_INVOKABLE void openDay();
    Q_INVOKABLE void openDashboard();
    Q_INVOKABLE void openInBigWindow();
    // The New chat button: a fresh conversation, history closed.
    Q_INVOKABLE void startNewChat();
    // Ctrl+N: a fresh conversation; history stays as it is.
    Q_INVOKABLE void newChatKey();
    // Ctrl+.: stops the answer.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openSettings();
    // The app's menu at the pointer.
    Q_INVOKABLE void openAppMenu();
    // Settings at the engines (Settings › AI); the panel steps aside for it.
    Q_INVOKABLE void openEngineSettings();
    Q_INVOKABLE void closePanel();

Q_SIGNALS:
    void engineChanged();
    void turnsChanged();

private:
    PanelContext &m_context;
    // Coalesces a burst of engine-setting changes (an address typed key by key) into one check.
    QTimer m_recheck;
};

} // namespace mivel
