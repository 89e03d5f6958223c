#include "proactive/schedulednotices.h"

#include <algorithm>
#include <chrono>

namespace mivel {

namespace {
// A long wait is cut into checks of a minute: the clock may be set, or the computer sleep.
constexpr std::chrono::milliseconds kLongestWait{60'000};
}

ScheduledNotices::ScheduledNotices(std::optional<QString> file, Show show, Clock clock, QObject *parent)
    : QObject(parent)
    , m_store(std::move(file), {}, StoreFormat{.dates = json::DateForm::Iso8601})
    , m_show(std::move(show))
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScheduledNotices::showDue);
    // What came due while the app was closed shows once the app runs.
    arm();
}

std::expected<void, QString> ScheduledNotices::schedule(ScheduledNotice notice)
{
    if (notice.identifier.isEmpty() || !notice.at.isValid())
        return std::unexpected(QStringLiteral("A notice for later needs a name and a valid time."));
    const QList<ScheduledNotice> before = m_store.value();
    m_store.modify([&](QList<ScheduledNotice> &list) {
        list.removeIf([&](const ScheduledNotice &n) { return n.identifier == notice.identifier; });
        list.append(notice);
    });
    if (auto saved = m_store.save(); !saved) {
        m_store.setValue(before);
        return std::unexpected(saved.error());
    }
    arm();
    return {};
}

bool ScheduledNotices::cancel(const QString &identifier)
{
    bool found = false;
    m_store.modify([&](QList<ScheduledNotice> &list) {
        found = list.removeIf([&](const ScheduledNotice &n) { return n.identifier == identifier; }) > 0;
    });
    if (found)
        (void)m_store.save();
    arm();
    return found;
}

void ScheduledNotices::showDue()
{
    const QDateTime now = m_clock();
    QList<ScheduledNotice> due;
    m_store.modify([&](QList<ScheduledNotice> &list) {
        for (const ScheduledNotice &n : std::as_const(list))
            if (n.at <= now)
                due.append(n);
        list.removeIf([&](const ScheduledNotice &n) { return n.at <= now; });
    });
    if (!due.isEmpty()) {
        // Forgotten before it shows: a failed save can at worst show one twice, never lose one
        // that hasn't shown.
        (void)m_store.save();
        std::sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
        for (const ScheduledNotice &n : std::as_const(due))
            if (m_show)
                m_show(n);
    }
    arm();
}

void ScheduledNotices::arm()
{
    const QList<ScheduledNotice> list = m_store.value();
    if (list.isEmpty()) {
        m_timer.stop();
        return;
    }
    const auto next = std::min_element(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
    const qint64 until = std::max<qint64>(0, m_clock().msecsTo(next->at));
    m_timer.start(std::chrono::milliseconds(std::min<qint64>(until, kLongestWait.count())));
}

} // namespace mivel
