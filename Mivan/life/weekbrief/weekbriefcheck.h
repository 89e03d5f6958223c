#pragma once

// The weekly offer of the week brief. The life sweep calls `check(now)` on each pass (about every
// 600 s); it offers the brief at most once per chosen weekday:
//   1. the week-brief switch ("life.weekBrief") is on;
//   2. the morning brief mode ("pro.brief") is not "off";
//   3. the screen isn't locked;
//   4. today is the chosen weekday ("life.weekDay", 1 = Sunday … 7 = Saturday);
//   5. the hour is from the morning brief hour ("pro.briefHour") to 19;
//   6. the last offer ("life.lastWeekBrief", seconds since 1970) is at least 5 days back; a stored
//      moment later than now (the clock was set back) counts as none;
//   7. now is written as the last offer, and the offer starts without being waited for: the brief
//      is built; an empty brief ends it; with "show" the week window opens, otherwise the notice
//      "Your week ahead" / "N things this week — click to see them." (key "week|" + whole days
//      since 1970 UTC, prompt "mivel:week-brief") is posted and, when the queue takes it,
//      delivered at once.
// Main thread.

#include "life/weekbrief/weekbrief.h"
#include "proactive/notices.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

class WeekBriefCheck
{
public:
    static constexpr auto kLastOfferKey = "life.lastWeekBrief";
    static constexpr qint64 kGuardSeconds = 432'000; // 5 days
    static constexpr int kLastHour = 19;
    static constexpr NoticePrompt kPrompt = "mivel:week-brief";

    struct Parts {
        SettingsStore &settings;
        WeekBriefBuilder &builder;
        std::function<QString()> briefMode; // "show", "notify" or "off"
        std::function<int()> briefHour;
        std::function<bool()> screenLocked; // none: never locked
        std::function<bool(const Notice &notice, const QDateTime &now)> post;
        std::function<void(const QDateTime &now)> deliver;
        std::function<void(const WeekBrief &brief)> show; // the week window
    };

    explicit WeekBriefCheck(Parts parts);
    ~WeekBriefCheck();

    // Steps 1 to 7; true when an offer was started.
    bool check(const QDateTime &now);
    // The offer itself (step 7 after the write); awaited by tests.
    QCoro::Task<void> offer(QDateTime now);
    // An offer under way.
    [[nodiscard]] bool offering() const { return m_offering > 0; }

    // The weekly notice for a brief of `count` items at `now`.
    [[nodiscard]] static Notice notice(int count, const QDateTime &now);
    // The stored last offer, none when unset, not a number, or later than `now`.
    [[nodiscard]] std::optional<QDateTime> lastOffer(const QDateTime &now) const;

private:
    Parts m_parts;
    int m_offering = 0;
    QObject m_context; // the offers' callbacks go with the check
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel
