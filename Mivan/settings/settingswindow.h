#pragma once

// The settings window: one window with a row of tabs, each tab one page. It is built on the
// first `showSettingsWindow` and kept for the life of the process; closing it only hides it.
// Every page is built with the window and loads its state then; the controls write their one
// setting at once (there is no Save button). A tab shows only when something fills it: the
// window's own pages (General, AI, Suggestions, Memory) and the pages areas add (`AreaSettingsTab`, such as
// Connections); the other tabs stay hidden.
//
//   SettingsWindow window(pages, areaTabs);
//   window.showSettingsWindow(SettingsTab::AI);

#include "app/area.h"
#include "settings/settingstab.h"

#include <QObject>
#include <QQuickWindow>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;


namespace mivel {

class SettingsWindow : public QObject
{
    Q_OBJECT

public:
    // Makes the window's own page models (each owned by `owner`): "general", "updates",
    // "engines", "aiConnections", "memory", "aboutYou", "autonomy"; a model left out hides its section
    // (and a tab left with no section is hidden).
    using PageModels = std::function<QVariantMap(QObject *owner)>;
    using AreaTabs = std::function<QList<AreaSettingsTab>()>;

    SettingsWindow(PageModels pages, AreaTabs areaTabs, QObject *parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window (building it the first time), on `tab` when it is given and shown; a new
    // window without a tab opens on General, an open one keeps its tab. A window that couldn't
    // be built is tried again at the next call, and each failure is told through `failed`.
    // Closed (and not shown again in the same turn of the event loop), the window goes with its
    // pages' models and its engine, so that it holds no memory while closed; the next call builds
    // it again, on the tab it showed last unless `tab` names another.
    void showSettingsWindow(std::optional<SettingsTab> tab = std::nullopt);

    // What the window is made from (the module's SettingsWindow.qml).
    QUrl windowUrl;
    // The window couldn't be built: the reason, in the user's words (none: only the log has it).
    std::function<void(const QString &message)> failed;
    // The panel: opened from it (it was showing when the window was asked for), the window
    // brings it back when it closes and the panel has gone meanwhile, so a desktop without a
    // status icon isn't left with no window of the app.
    std::function<bool()> panelVisible;
    std::function<void()> showPanel;

    // The tabs shown, in toolbar order.
    [[nodiscard]] QList<SettingsTab> shownTabs() const;
    // Built: the window; none before the first show.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] std::optional<SettingsTab> currentTab() const;
    // How many times building the window was tried (once once it worked, until it is closed).
    [[nodiscard]] int builds() const { return m_builds; }
    // Why the window couldn't be built, for the log; empty when it was.
    [[nodiscard]] QString problem() const { return m_problem; }

private:
    void build();
    // The closed window, its pages' models and its engine go; the tab it showed is kept.
    void tearDown();

    PageModels m_pages;
    AreaTabs m_areaTabs;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QObject *m_owner = nullptr;
    QList<SettingsTab> m_shown;
    int m_builds = 0;
    QString m_problem;
    bool m_fromPanel = false;
    // The tab of the window that went (closed), for the one built next.
    std::optional<SettingsTab> m_lastTab;
};

} // namespace mivel
