#pragma once

// The menu-bar panel's shared state: which page the middle of the panel shows instead of the
// conversation (history or automations, never both), how tall the thread may grow, a counter
// that asks the composer to take focus, the last engine health report, and what the panel says
// about the status icon and the hot key. One instance, made by the panel controller, handed to
// every view of the panel; not saved. Assigning a field its current value notifies nobody,
// except `health`, which notifies on every assignment.
//
// Health checks can finish out of order (an engine picked in the footer, then the panel opened
// again with another): a check takes a ticket when it starts, and only the newest ticket's
// answer is stored, so a slow check of an engine no longer chosen never overwrites the newer
// one's result. The state stops the checks still running when it goes (at exit, or a test's
// end): their requests and probes end there and then, and nothing of the state is touched after.

#include "agent/engines/engine.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace mivel {

class PanelState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 focusTick READ focusTick WRITE setFocusTick NOTIFY focusTickChanged)
    Q_PROPERTY(double maxThreadHeight READ maxThreadHeight WRITE setMaxThreadHeight NOTIFY maxThreadHeightChanged)
    // The tallest the whole panel may be: the screen's free area less the margins above and below.
    Q_PROPERTY(double maxPanelHeight READ maxPanelHeight WRITE setMaxPanelHeight NOTIFY maxPanelHeightChanged)
    Q_PROPERTY(bool hasHealth READ hasHealth NOTIFY healthChanged)
    Q_PROPERTY(bool healthReady READ healthReady NOTIFY healthChanged)
    Q_PROPERTY(QString healthSummary READ healthSummary NOTIFY healthChanged)
    Q_PROPERTY(QString healthFix READ healthFix NOTIFY healthChanged)
    Q_PROPERTY(bool hasHealthFix READ hasHealthFix NOTIFY healthChanged)
    Q_PROPERTY(QStringList shortcut READ shortcut WRITE setShortcut NOTIFY shortcutChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY shortcutChanged)
    Q_PROPERTY(bool iconHidden READ iconHidden WRITE setIconHidden NOTIFY iconHiddenChanged)
    // Shown as an ordinary window: this desktop has no status icon (and so no status menu).
    Q_PROPERTY(bool standalone READ standalone NOTIFY standaloneChanged)
    Q_PROPERTY(bool showHistory READ showHistory WRITE setShowHistory NOTIFY showHistoryChanged)
    Q_PROPERTY(bool historyShowsActivity READ historyShowsActivity WRITE setHistoryShowsActivity NOTIFY historyShowsActivityChanged)
    Q_PROPERTY(bool showAutomations READ showAutomations WRITE setShowAutomations NOTIFY showAutomationsChanged)
    // The automation last run from the panel, while it runs and after: its name, whether it has
    // finished or failed, and what the agent said it did.
    Q_PROPERTY(bool hasRun READ hasRun NOTIFY runChanged)
    Q_PROPERTY(QString runName READ runName NOTIFY runChanged)
    Q_PROPERTY(bool runFinished READ runFinished NOTIFY runChanged)
    Q_PROPERTY(bool runFailed READ runFailed NOTIFY runChanged)
    Q_PROPERTY(QString runText READ runText NOTIFY runChanged)

public:
    static constexpr double kDefaultMaxThreadHeight = 400;

    using QObject::QObject;
    ~PanelState() override;

    [[nodiscard]] qint64 focusTick() const { return m_focusTick; }
    void setFocusTick(qint64 tick);
    // One more: the composer takes keyboard focus.
    Q_INVOKABLE void requestFocus() { setFocusTick(m_focusTick + 1); }

    [[nodiscard]] double maxThreadHeight() const { return m_maxThreadHeight; }
    void setMaxThreadHeight(double height);
    [[nodiscard]] double maxPanelHeight() const { return m_maxPanelHeight; }
    void setMaxPanelHeight(double height);

    // A run started from the panel: shown as running until its news says it finished.
    Q_INVOKABLE void startRun(const QString &name);
    // The news of the run started last (news of an earlier one is dropped: `ticket`).
    void setRunNews(quint64 ticket, bool finished, bool failed, const QString &text);
    [[nodiscard]] quint64 runTicket() const { return m_runTicket; }
    Q_INVOKABLE void dismissRun();
    [[nodiscard]] bool hasRun() const { return !m_runName.isEmpty(); }
    [[nodiscard]] const QString &runName() const { return m_runName; }
    [[nodiscard]] bool runFinished() const { return m_runFinished; }
    [[nodiscard]] bool runFailed() const { return m_runFailed; }
    [[nodiscard]] const QString &runText() const { return m_runText; }

    [[nodiscard]] const std::optional<EngineHealth> &health() const { return m_health; }
    // Notifies on every assignment (a report has no equality that matters to the views).
    void setHealth(const std::optional<EngineHealth> &health);
    [[nodiscard]] bool hasHealth() const { return m_health.has_value(); }
    [[nodiscard]] bool healthReady() const { return m_health && m_health->ready; }
    [[nodiscard]] QString healthSummary() const { return m_health ? m_health->summary : QString(); }
    [[nodiscard]] QString healthFix() const { return m_health && m_health->fix ? *m_health->fix : QString(); }
    [[nodiscard]] bool hasHealthFix() const { return m_health && m_health->fix.has_value(); }

    // A ticket for a health check about to start; it makes every earlier ticket stale.
    [[nodiscard]] quint64 startHealthCheck() { return ++m_healthTicket; }
    // Stores a finished check's report unless a newer check started since; says whether it did.
    bool finishHealthCheck(quint64 ticket, const EngineHealth &health);
    // Asks `engine` for its health and stores the answer (unless a newer check started meanwhile,
    // or the state went: the check is then stopped).
    static QCoro::Task<void> checkHealth(QPointer<PanelState> state, EnginePtr engine);

    [[nodiscard]] const QStringList &shortcut() const { return m_shortcut; }
    void setShortcut(const QStringList &keys);
    // The key caps joined with single spaces ("Alt Space").
    [[nodiscard]] QString shortcutText() const { return m_shortcut.join(u' '); }

    [[nodiscard]] bool iconHidden() const { return m_iconHidden; }
    void setIconHidden(bool hidden);
    [[nodiscard]] bool standalone() const { return m_standalone; }
    void setStandalone(bool standalone);

    // Turning one page on turns the other off.
    [[nodiscard]] bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool show);
    [[nodiscard]] bool historyShowsActivity() const { return m_historyShowsActivity; }
    void setHistoryShowsActivity(bool activity);
    [[nodiscard]] bool showAutomations() const { return m_showAutomations; }
    void setShowAutomations(bool show);

Q_SIGNALS:
    void focusTickChanged();
    void maxThreadHeightChanged();
    void maxPanelHeightChanged();
    void runChanged();
    void healthChanged();
    void shortcutChanged();
    void iconHiddenChanged();
    void standaloneChanged();
    void showHistoryChanged();
    void historyShowsActivityChanged();
    void showAutomationsChanged();

private:
    qint64 m_focusTick = 0;
    double m_maxThreadHeight = kDefaultMaxThreadHeight;
    double m_maxPanelHeight = 100000; // until the panel knows its screen
    quint64 m_runTicket = 0;
    QString m_runName;
    bool m_runFinished = false;
    bool m_runFailed = false;
    QString m_runText;
    std::optional<EngineHealth> m_health;
    quint64 m_healthTicket = 0;
    std::vector<std::shared_ptr<RunHandle>> m_checks; // the health checks still running
    QStringList m_shortcut;
    bool m_iconHidden = false;
    bool m_standalone = false;
    bool m_showHistory = false;
    bool m_historyShowsActivity = false;
    bool m_showAutomations = false;
};

} // namespace mivel
