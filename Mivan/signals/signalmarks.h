#pragma once

// SignalMarks: what the user said about findings and which findings were shown ("signal-marks.json"
// in the data folder), with the questions every finder asks before it shows a finding: is it
// settled, is the place it came from muted, how high is the bar for showing it as sure. One
// store, made by the composition root and handed to whoever shows or finds signals; every
// operation may be called from any thread and works under the store's one lock.
//
// File: {"marks": [mark...], "shown": [shown...]}, oldest first, dates as seconds since 1970,
// written atomically with mode 0600. A mark is {"kind", "key", "at", "done", "confirmed",
// "reason"?, "place"} ("reason" left out without one, null read as none); a shown entry is
// {"kind", "key", "at"}. Other keys are ignored. At most 2000 marks (one per kind and key) and
// 1000 shown entries. A file without both lists is set aside and the store starts empty; one
// entry that doesn't read (a kind of a later version, a damaged record) is kept as it was and
// written back after the others, so nothing the user said is lost.
//
// Settings it reads: "promises.done" and "promises.notMine" (lists of promise keys an earlier
// version kept), "promises.legacyCutoff" (a date, written once on first use); `useNudge` keeps
// "nudges.used" (day start in whole seconds since 1970 as decimal text -> nudges sent that day).

#include "app/privatestore.h"
#include "signals/signaltypes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

class SignalMarks
{
public:
    // One answer of the user.
    struct Mark {
        SignalKind kind = SignalKind::Promise;
        QString key; // the signal's key within its kind, as its finder forms it
        QDateTime at;
        bool done = false;
        bool confirmed = false;
        std::optional<NotRight> reason; // none unless a "Not right" answer
        QString place;                  // where the signal came from; empty when none

        bool operator==(const Mark &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("kind", &Mark::kind),   json::field("key", &Mark::key),
                              json::field("at", &Mark::at),       json::field("done", &Mark::done),
                              json::field("confirmed", &Mark::confirmed), json::field("reason", &Mark::reason),
                              json::field("place", &Mark::place)};
        }
    };

    // One signal shown to the user.
    struct Shown {
        SignalKind kind = SignalKind::Promise;
        QString key;
        QDateTime at;

        bool operator==(const Shown &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("kind", &Shown::kind), json::field("key", &Shown::key),
                              json::field("at", &Shown::at)};
        }
    };

    struct FeedbackCounts {
        int shown = 0; // distinct keys shown since
        int wrong = 0; // of those, the keys marked wrong person or not real
        bool operator==(const FeedbackCounts &) const = default;
    };

    static constexpr int kMostMarks = 2000;
    static constexpr int kMostShown = 1000;
    static constexpr qint64 kCoverSeconds = 14 * 24 * 3600;   // a mark covers the same promise this long
    static constexpr qint64 kFeedbackSeconds = 30 * 24 * 3600; // the bar looks back this far

    // The stored value.
    struct State {
        QList<Mark> marks; // oldest first, at most one per kind and key
        QList<Shown> shown; // oldest first
        // Entries of the file that didn't read, kept as they were and written back after the others.
        QJsonArray unreadMarks;
        QJsonArray unreadShown;

        bool operator==(const State &) const = default;

        // Replaces the mark of the same kind and key with `mark` at the end; keeps the newest 2000.
        void record(const Mark &mark);
        // The newest mark of that kind and key; none when there is none.
        [[nodiscard]] std::optional<Mark> latestMark(SignalKind kind, const QString &key) const;
        // Distinct keys of `kind` shown at or after `since`, and how many of them were marked
        // wrong person or not real.
        [[nodiscard]] FeedbackCounts feedbackCounts(SignalKind kind, const QDateTime &since) const;
    };

    // "signal-marks.json"
    static constexpr auto kFileName = "signal-marks.json";
    // The file in the data folder (the test run's folder in a test run).
    [[nodiscard]] static QString defaultFile();

    // Opens `file` (none: in memory only). `settings` holds the legacy promise lists; none:
    // there are none. `now` is the clock for the marks made here.
    explicit SignalMarks(std::optional<QString> file, SettingsStore *settings = nullptr,
                         std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    SignalMarks(const SignalMarks &) = delete;
    SignalMarks &operator=(const SignalMarks &) = delete;

    // Records `mark` (see State::record) and saves. A mark without a valid time is refused.
    // Returns the save's failure (the mark stays in memory, as every unsaved mark does, and
    // the next save writes it), so a caller that must not claim it was kept can take it back.
    std::expected<void, QString> record(const Mark &mark);
    // A done mark at the current time; the save's failure as record()'s.
    std::expected<void, QString> markDone(SignalKind kind, const QString &key, const QString &place);
    // A confirmed mark at the current time.
    void markConfirmed(SignalKind kind, const QString &key, const QString &place);
    // Records that the signals of `kind` with `keys` were shown at `at`: only keys never shown
    // before; nothing is written when there are none.
    void markShown(SignalKind kind, const QStringList &keys, const QDateTime &at);
    // Takes back `recorded` (what record() was given): while it is still the latest mark of its
    // kind and key it goes, and `previous` (the mark it replaced) comes back. False when a
    // newer answer replaced it meanwhile, which then stays.
    bool takeBack(const Mark &recorded, const std::optional<Mark> &previous);

    [[nodiscard]] std::optional<Mark> latestMark(SignalKind kind, const QString &key) const;
    // Needs no more showing: done, or a "Not right" answer (a confirmed mark alone doesn't settle);
    // a promise also when an earlier version listed its key.
    [[nodiscard]] bool isSettled(SignalKind kind, const QString &key) const;
    // The mark that still covers a promise dated `at`: the latest promise mark of `key`, else of
    // `legacyKey`, made no more than 14 days before `at`.
    [[nodiscard]] std::optional<Mark> promiseMark(const QString &key, const QString &legacyKey,
                                                  const QDateTime &at) const;
    [[nodiscard]] bool isPromiseSettled(const QString &key, const QString &legacyKey, const QDateTime &at) const;
    // "Don't show things like this" on two signals of `kind` from `place` (never for an empty place).
    [[nodiscard]] bool isPlaceMuted(SignalKind kind, const QString &place) const;
    // The score a finding of `kind` needs to be shown as sure: 0.85 when more than 7 were shown
    // in the 30 days before `now` and more than a fifth of them were wrong, else 0.75.
    [[nodiscard]] double confidenceBar(SignalKind kind, const QDateTime &now) const;

    // Whether an earlier version's lists ("promises.done", "promises.notMine") hold `key`.
    [[nodiscard]] static bool legacyListed(const QString &key, SettingsStore &settings);
    // legacyListed for promises dated no later than 14 days after "promises.legacyCutoff",
    // which is written with `now` when it is missing or not a date.
    [[nodiscard]] static bool legacySettled(const QString &key, const QDateTime &at, SettingsStore &settings,
                                            const QDateTime &now);

    [[nodiscard]] State state() const { return m_store.value(); }
    [[nodiscard]] PrivateStore<State> &store() { return m_store; }

private:
    [[nodiscard]] QDateTime now() const { return m_now(); }
    void saveNow();

    PrivateStore<State> m_store;
    SettingsStore *m_settings;
    std::function<QDateTime()> m_now;
};

// The daily nudge budget: true when fewer than two nudges went out today (by `now`'s local day)
// and then counts this one in "nudges.used", dropping days 7 or more days old; false and nothing
// written once two did. A stored dictionary with any value that isn't a whole number counts as
// empty. Calls are serialised, so two callers never both take the last nudge.
bool useNudge(const QDateTime &now, SettingsStore &settings);
// Gives back a nudge `useNudge` counted on `now`'s day that never reached the user (the desktop
// didn't show it); nothing when that day counts none.
void returnNudge(const QDateTime &now, SettingsStore &settings);

namespace json {
template<>
struct Codec<SignalMarks::State> {
    static Result<QJsonValue> encode(const SignalMarks::State &state, const Options &o);
    static Result<SignalMarks::State> decode(const QJsonValue &v, const Options &o);
};
} // namespace json

} // namespace mivel
