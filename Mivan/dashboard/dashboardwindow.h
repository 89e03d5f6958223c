#pragma once

// The dashboard's one window, over the one model. `show(section, focus)` is the way in: it makes
// the window on first use (1320 × 900, at least 1040 × 660, its frame restored from the settings,
// always dark), brings it forward later, hands the focus key to the section's page, selects the
// section and reloads the model. Closing the window drops it and its pages' content on the next
// turn of the event loop; the model stays, so a reopened window shows the pages' data at once.
//
//   DashboardWindow dashboard(areaPages, &sideChat, settings);
//   dashboard.show(DashboardSection::Life, QStringLiteral("bills"));
//
// Main thread only.

#include "agent/sidechat/dashboardsection.h"
#include "app/area.h"
#include "dashboard/dashboardmodel.h"

#include <QObject>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;


namespace mivel {

class SettingsStore;
class SideChat;

class DashboardWindow : public QObject
{
    Q_OBJECT
    // {section: focus key} waiting to be handed to the pages (each is handed once).
    Q_PROPERTY(QVariantMap focusKeys READ focusKeys NOTIFY focusKeysChanged)
    // The update control the section bar's button and Ctrl+R drive (its `updating`, `label`,
    // `help` and `updateNow()`); null: the dashboard has none.
    Q_PROPERTY(QObject *update READ update NOTIFY updateChanged)
    // The mail reading's one-line status the section bar's caption shows; empty: none.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
public:
    // The settings key of the window's last frame.
    static constexpr const char *kFrameKey = "MivelDashboard";
    static constexpr int kWidth = 1320;
    static constexpr int kHeight = 900;
    static constexpr int kMinimumWidth = 1040;
    static constexpr int kMinimumHeight = 660;

    // `pages`: what the areas brought (one per section; the first for a section keeps it).
    // `side` (may be null): the root's one side chat, laid over the pages.
    DashboardWindow(QList<AreaDashboardPage> pages, SideChat *side, SettingsStore &settings,
                    DashboardSources sources = DashboardSources::standard(), QObject *parent = nullptr);
    ~DashboardWindow() override;

    [[nodiscard]] DashboardModel &model() { return *m_model; }
    // The open window; null while closed.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QVariantMap focusKeys() const { return m_focusKeys; }
    [[nodiscard]] QObject *update() const { return m_update; }
    // The update control (owned by the caller, which keeps it while the window's views live).
    void setUpdate(QObject *update);
    [[nodiscard]] QString statusLine() const { return m_statusLine; }
    void setStatusLine(const QString &line);
    // What Ctrl+, in the window does: opens the settings window (none: the key does nothing).
    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }
    Q_INVOKABLE void openSettings() const
    {
        if (m_openSettings)
            m_openSettings();
    }
    // Today moved under the timers (a wake from sleep, a new zone): the day timer is armed again
    // and an open window shows the new day.
    void clockMoved();

    // Shows the dashboard at `section` (none, or a section without a page: the page shown
    // stays) with the page's focus key.
    void show(std::optional<DashboardSection> section = std::nullopt, std::optional<QString> focus = std::nullopt);

    // For the pages' loaders in the window: the page's view and its properties (objects owned by
    // the open window).
    Q_INVOKABLE QUrl pageSource(int index) const;
    Q_INVOKABLE QVariantMap pageProperties(int index, QObject *owner) const;
    // The focus key waiting for the section's page, cleared as it is taken (undefined: none), so
    // a page rebuilt later doesn't jump back to it.
    Q_INVOKABLE QVariant takeFocusKey(const QString &section);
    // Whether the keyboard is in a text field of the window (its Ctrl+keys are the field's).
    Q_INVOKABLE bool typingInField() const;

    // The frame the settings hold, when it is usable: whole numbers, at least the minimum size.
    [[nodiscard]] static std::optional<QRect> storedFrame(const QVariant &value);
    // Where the window goes (its content, without the window manager's frame): the stored frame
    // while a screen's free area still shows part of it, else the usual size centred on the main
    // screen's; in both cases no larger than that area less `frameRoom` for the title bar (down to
    // the minimum size) and moved inside it, so the title bar can always be reached.
    [[nodiscard]] static QRect placedFrame(std::optional<QRect> stored, const QList<QRect> &screens, QRect primary,
                                           QSize frameRoom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void focusKeysChanged();
    void updateChanged();
    void statusLineChanged();
    // The window was made (after a close, a new one).
    void windowMade();

private:
    void makeWindow();
    void watch(QQuickWindow *window);
    void closeDown(QPointer<QQuickWindow> closed);
    void saveFrame();
    void armDayTimer();

    QList<AreaDashboardPage> m_pages;
    QPointer<SideChat> m_side;
    SettingsStore &m_settings;
    std::unique_ptr<DashboardModel> m_model;
    std::unique_ptr<QQmlEngine> m_engine;
    // Makes the pages' asynchronous parts between the window's frames (dashboardwindow.cpp).
    std::unique_ptr<QQmlIncubationController> m_incubator;
    QPointer<QQuickWindow> m_window;
    QVariantMap m_focusKeys;
    QPointer<QObject> m_update;
    QString m_statusLine;
    std::function<void()> m_openSettings;
    QTimer m_dayTimer;
};

} // namespace mivel
