#pragma once

#include "mcp/approvals.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

namespace mivel {

// Approvals as desktop notifications with "Allow" and "Don't Allow" buttons
// (org.freedesktop.Notifications, no expiry). Where the notification server offers no buttons
// (no "actions" capability) or isn't there, the question goes to `fallback` instead, so an
// approval is never left waiting on a notice that can't be answered.
class NotificationApprovals final : public QObject, public Approvals
{
    Q_OBJECT
public:
    NotificationApprovals(const QDBusConnection &bus, std::shared_ptr<Approvals> fallback, QObject *parent = nullptr);

    [[nodiscard]] QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout) override;

    // Each call to the notification server ends within this time.
    static constexpr std::chrono::milliseconds kCallLimit{5000};
    // The action keys of the two buttons.
    static constexpr auto kAllowAction = "allow";
    static constexpr auto kDeclineAction = "decline";

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    [[nodiscard]] QCoro::Task<bool> askFallback(QString title, QString body, std::chrono::seconds timeout);

    void note(uint id, bool approved);
    [[nodiscard]] std::optional<bool> recentAnswer(uint id) const;

    QDBusConnection m_bus;
    std::shared_ptr<Approvals> m_fallback;
    // The latest answers by notice id: an answer may arrive before the reply that tells which
    // id our notice got. Kept short; ids of other apps' notices pass through here too.
    QList<std::pair<uint, bool>> m_recent;
    static constexpr qsizetype kRecentAnswers = 32;
    // The notices being waited for, each with the object that tells its waiter (once).
    QHash<uint, QObject *> m_waiting;
};

} // namespace mivel
