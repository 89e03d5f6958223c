#pragma once

// The notice queue: the one place features hand what they want to tell the user without being
// asked (a new bill, a parcel arriving today, a document about to expire). It decides whether,
// when and in what form the user hears of it: a key is told once (and refused for 400 days),
// ordinary notices wait out the night (the day runs 08:00 to 21:59 local time), at most three
// urgent notices a day go through at once (several folded into one), the rest are rationed by
// daily budgets (four `info` notices, and the shared nudge budget of two for the other kinds);
// a notice over its day's budget is dropped unsent and untold, and may be posted again later.
// A notice counts as told only once the desktop showed it: one it didn't show (no notification
// service, a refusal) gives back what it took of the day's budgets and is held for the next
// delivery, and its key isn't told meanwhile. While `holdWhile`'s test holds (the first-run window
// is open), every notice is held.
//
// Everything it remembers lives in the settings store and survives a restart: the held notices
// ("notices.pending", a JSON array kept as data), the told keys ("notices.told", key to seconds
// since 1970) and the daily counters ("notices.urgent", "notices.info", day key to count).
// A stored value that can't be read is set aside under "<key>.unreadable" before anything is
// written over it, and logged, so nothing told or held disappears without a trace.
//
// A feature posts and then delivers:
//     if (notices.post(notice, now))
//         notices.deliver(now);
// Main thread only.

#include "platform/desktopnotifications.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

struct Notice {
    // What the notice is about; the order is the order of delivery.
    enum class Kind { Money = 0, Travel = 1, Health = 2, Upkeep = 3, Info = 4 };

    QString key;   // identity of the thing told, chosen by the feature; told at most once
    Kind kind = Kind::Info;
    QString title;
    QString body;
    bool urgent = false;  // may use the daily urgent slot
    bool anyHour = false; // not held over the night
    std::optional<NoticePrompt> prompt; // what clicking it asks the assistant
    std::optional<QDateTime> queued;    // set by `post` when absent
    std::optional<QDateTime> validUntil; // dropped unsent after this moment

    bool operator==(const Notice &) const = default;
};

class Notices
{
public:
    using Shown = DesktopNotifications::Shown;
    // Shows a notice and tells `shown` whether the desktop showed it (at once or later).
    using Send = std::function<void(const Notice &notice, Shown shown)>;

    Notices(SettingsStore &settings, Send send);
    ~Notices();

    // While `hold` says true, `deliver` sends nothing and holds what is due, as over the night.
    void holdWhile(std::function<bool()> hold) { m_hold = std::move(hold); }

    // Queues a notice. False, and nothing changes, when its key was told (at any age) or is
    // already queued, held or on its way to the desktop.
    bool post(Notice notice, const QDateTime &now);
    // Sends what is due now; what waits for the morning is held.
    void deliver(const QDateTime &now);
    // Takes back queued and held notices whose key contains `text` (a bill that was paid); one on
    // its way to the desktop isn't held again if the desktop doesn't show it.
    // Nothing for empty text; told keys stay told.
    void withdraw(const QString &text);
    // Takes back the queued and held notices whose key is one of `keys` exactly (a paid bill's
    // own notices, not those of a bill whose key merely begins the same).
    void withdrawKeys(const QStringList &keys);
    // The thing a key names got a new id (a trip now known by another id, or moved to another
    // day): every told key that ends with "|" + `from` is told under the key ending with "|" +
    // `to` too, as of when it was told. The queued and held notices so ending are given the new
    // key (`Waiting::Move`; one already waiting under it keeps its place and the old one goes) or
    // taken back (`Waiting::Drop`: what they say is out of date, and the feature posts afresh).
    // Nothing for an empty or unchanged id.
    enum class Waiting { Move, Drop };
    void moveKeys(const QString &from, const QString &to, Waiting waiting = Waiting::Move);

    // Prompts a held notice may still open with after a restart. A prompt is only ever made
    // from text written into the program; a stored one is used again only when it is one of
    // these (or was posted in this run), otherwise the notice opens the panel without a request.
    void allowPrompts(std::initializer_list<NoticePrompt> prompts);

    // The held notices as stored.
    [[nodiscard]] QList<Notice> pending() const;
    // Whether a key was told.
    [[nodiscard]] bool told(const QString &key) const;
    // The notices posted since the last delivery.
    [[nodiscard]] const QList<Notice> &batch() const { return m_batch; }

    // The decimal seconds since 1970 of the start of `moment`'s local day.
    [[nodiscard]] static QString dayKey(const QDateTime &moment);

    // The stored form of held notices, and reading it back. Reading keeps every element that
    // decodes; `damaged` says something didn't (not an array, or an element that isn't a
    // notice). `prompts` turns a stored prompt text back into a prompt (none: dropped).
    struct Decoded {
        QList<Notice> notices;
        bool damaged = false;
    };
    [[nodiscard]] static QByteArray encodePending(const QList<Notice> &notices);
    [[nodiscard]] static Decoded decodePending(const QByteArray &data,
                                               const std::function<std::optional<NoticePrompt>(const QString &)> &prompts);

    static constexpr auto kPendingKey = "notices.pending";
    static constexpr auto kToldKey = "notices.told";
    static constexpr auto kUrgentKey = "notices.urgent";
    static constexpr auto kInfoKey = "notices.info";
    static constexpr qsizetype kMaxPending = 30;
    static constexpr int kUrgentPerDay = 3;
    static constexpr int kInfoPerDay = 4;
    static constexpr qint64 kToldForSeconds = 34'560'000; // 400 days
    static constexpr qint64 kStaleAfterSeconds = 86'400;
    static constexpr int kDayStartHour = 8;
    static constexpr int kDayEndHour = 21; // the last hour of the day window

private:
    [[nodiscard]] std::optional<NoticePrompt> knownPrompt(const QString &text) const;
    void remember(const std::optional<NoticePrompt> &prompt);
    [[nodiscard]] QList<Notice> loadPending() const;
    void savePending(const QList<Notice> &notices);
    [[nodiscard]] QHash<QString, double> loadTold() const;
    void markTold(const QStringList &keys, const QDateTime &now);
    [[nodiscard]] int countToday(const char *key, const QDateTime &now) const;
    void addToday(const char *key, int n, const QDateTime &now);
    // Keeps a copy of a stored value that can't be read before it is written over.
    void setAside(const QString &key) const;
    // What a send took of the day's budgets, given back when the desktop didn't show it.
    enum class Budget { Urgent, Info, Nudge };
    // Sends `shown` (`told`'s notices, or one folded from them) and settles them once the
    // desktop answered.
    void send(const Notice &shown, const QList<Notice> &told, Budget budget, const QDateTime &now);
    void settle(const QList<Notice> &told, Budget budget, bool shown, const QDateTime &now);

    SettingsStore &m_settings;
    Send m_send;
    std::function<bool()> m_hold;
    QList<Notice> m_batch;
    // The keys sent and not yet answered by the desktop.
    QSet<QString> m_sending;
    // Answers that come after the queue went are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QHash<QString, NoticePrompt> m_prompts;
};

// The daily nudge budget shared by everything that nudges: true when a nudge may go out now
// (and then it is counted), false once two went out today ("nudges.used", day key to count,
// the last seven days kept).
bool takeNudge(const QDateTime &now, SettingsStore &settings);
inline constexpr auto kNudgesUsedKey = "nudges.used";
inline constexpr int kNudgesPerDay = 2;

// A counter dictionary (day key to count) read from the store: only whole-number entries; none
// when the stored value isn't a dictionary.
[[nodiscard]] std::optional<QHash<QString, int>> readDayCounts(SettingsStore &settings, const QString &key);
// Writes it back with `n` added to today's entry, after dropping the days older than a week.
void addDayCount(SettingsStore &settings, const QString &key, const QDateTime &now, int n);

} // namespace mivel
