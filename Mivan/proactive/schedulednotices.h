#pragma once

// Notices for a later minute ("Check in for LH 1234" when check-in opens). The desktop's
// notifications show at once only, so each waits here, kept in "scheduled-notices.json" (0600)
// until it has been shown: one whose minute passed while the app was closed shows at the next
// start, late, once. A notice scheduled under an identifier that is already waiting replaces
// it. Main thread.

#include "app/privatestore.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <expected>
#include <functional>
#include <optional>
#include <tuple>

namespace mivel {

struct ScheduledNotice {
    QString identifier;
    QString title;
    QString body;
    QDateTime at;
    bool operator==(const ScheduledNotice &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &ScheduledNotice::identifier), json::field("title", &ScheduledNotice::title),
                          json::field("body", &ScheduledNotice::body), json::field("at", &ScheduledNotice::at)};
    }
};

class ScheduledNotices final : public QObject
{
    Q_OBJECT
public:
    using Show = std::function<void(const ScheduledNotice &)>;
    using Clock = std::function<QDateTime()>;

    static constexpr auto kFileName = "scheduled-notices.json";

    // `file` none: kept in memory only. What is due is shown through `show`.
    ScheduledNotices(std::optional<QString> file, Show show, Clock clock = &QDateTime::currentDateTimeUtc,
                     QObject *parent = nullptr);

    // Keeps the notice for its minute (replacing one waiting under the same identifier); a
    // notice already due shows at the next turn of the event loop. The reason when it
    // couldn't be kept (nothing is then waiting under that identifier that wasn't before).
    std::expected<void, QString> schedule(ScheduledNotice notice);
    // Takes a waiting notice back; false when none waits under `identifier`.
    bool cancel(const QString &identifier);
    [[nodiscard]] QList<ScheduledNotice> waiting() const { return m_store.value(); }

    // Shows what is due now and forgets it; then waits for the next one.
    void showDue();

private:
    void arm();

    PrivateStore<QList<ScheduledNotice>> m_store;
    Show m_show;
    Clock m_clock;
    QTimer m_timer;
};

} // namespace mivel
