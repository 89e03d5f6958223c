#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

// One observation of the window in front.
struct ActivitySnapshot {
    QString app;      // the app's display name, else its desktop id
    QString desktopId; // the app's desktop id
    qint32 pid = 0;
    std::optional<QString> title;    // the cleaned window title
    std::optional<QString> document; // the file the window shows
    std::optional<QString> url;      // the page a browser shows

    bool operator==(const ActivitySnapshot &) const = default;

    // Whether two observations belong to one session: same app and title; documents and pages
    // matter only when both sides know them. Name and pid play no part.
    [[nodiscard]] bool sameSession(const ActivitySnapshot &other) const;
    // This snapshot with the document and page it lacks taken from `other`.
    [[nodiscard]] ActivitySnapshot filledFrom(const ActivitySnapshot &other) const;
};

// What one step of the tracker asks the recorder to do with the session rows.
struct SessionAction {
    enum class Kind { Open, Extend, Update, Close };

    Kind kind = Kind::Extend;
    ActivitySnapshot snapshot; // Open and Update
    QDateTime at;              // Open: the start; Extend: the new end; Close: the end

    [[nodiscard]] static SessionAction open(const ActivitySnapshot &snapshot, const QDateTime &at);
    [[nodiscard]] static SessionAction extend(const QDateTime &to);
    [[nodiscard]] static SessionAction update(const ActivitySnapshot &snapshot);
    [[nodiscard]] static SessionAction close(const QDateTime &at);

    bool operator==(const SessionAction &) const = default;
};

// Turns the recorder's observations into sessions: a window must stay in front for `settle`
// seconds (two steps at least that far apart) before a session opens for it, starting when it
// was first seen; a short glance elsewhere leaves the open session whole; going idle for
// `idleLimit` seconds ends it at the last moment the user was active. No clock, no timers, no
// database: the recorder steps it and applies the actions.
class SessionTracker
{
public:
    using Action = SessionAction;

    struct Candidate {
        ActivitySnapshot snapshot;
        QDateTime since;
        bool operator==(const Candidate &) const = default;
    };

    static constexpr double kIdleLimit = 120;
    static constexpr double kSettle = 1.5;

    explicit SessionTracker(double idleLimit = kIdleLimit, double settle = kSettle);

    // One step: `snapshot` is none when there is nothing to record, `idle` the seconds since
    // the last input. The actions come in the order they are to be applied.
    [[nodiscard]] QList<Action> step(const std::optional<ActivitySnapshot> &snapshot, const QDateTime &now,
                                     double idle);

    // Ends the open session at `at` (when one is open) and drops a pending switch: for a change
    // of the wall clock, after which times on either side of it can't be compared.
    [[nodiscard]] QList<Action> interrupt(const QDateTime &at);

    // A session is open and no switch is pending.
    [[nodiscard]] bool isSettled() const { return m_current && !m_candidate; }

    [[nodiscard]] double idleLimit() const { return m_idleLimit; }
    [[nodiscard]] double settle() const { return m_settle; }
    [[nodiscard]] const std::optional<ActivitySnapshot> &current() const { return m_current; }
    [[nodiscard]] const std::optional<Candidate> &candidate() const { return m_candidate; }
    [[nodiscard]] const std::optional<QDateTime> &lastActive() const { return m_lastActive; }

private:
    double m_idleLimit;
    double m_settle;
    std::optional<ActivitySnapshot> m_current;
    std::optional<QDateTime> m_lastActive;
    std::optional<Candidate> m_candidate;
};

} // namespace mivel
