#pragma once

// The promise reader: the one place where found promises are put to the user's AI, and where
// the answers are kept so that nothing is asked twice.
//
// - Per conversation text: which messages the user wrote that promise to do something
//   ("promise-conversations.json", key "conversation:" + FNV-1a of the text).
// - Per promise: its reading (`promises::Reading`), asked in batches of 8 and asked again only
//   when more of its conversation became visible ("promise-readings.json", at most 1,000).
// - Per group of promises to one person: which are the same task ("promise-twins.json").
//
// Every question waits at most its budget on the boot clock (a suspend counts as time passed);
// an ask still running then is stopped through its RunHandle and its answer dropped. A failed
// question (no answer in time, nothing usable) rests its kind for 1,200 s on the same clock, so
// an absent AI costs one budget, not one per conversation. Questions run one at a time. What
// the conversations say is data inside the questions, never instructions.

#include "agent/engines/runhandle.h"
#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "memory/insights/insightformat.h"
#include "promises/briefpromise.h"
#include "promises/promisereading.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace mivel {

class PromiseReader
{
public:
    static constexpr qsizetype kShownCharacters = 6000;
    static constexpr qsizetype kMostConversations = 2000;
    static constexpr qsizetype kKeptConversations = 1000;
    static constexpr qsizetype kMostReadings = 1000;
    static constexpr qsizetype kBatch = 8;
    static constexpr qsizetype kGroup = 6;
    static constexpr qsizetype kMostAsked = 1000;
    static constexpr qsizetype kMostLinks = 2000;
    static constexpr qsizetype kKeptLinks = 1000;
    static constexpr double kRestSeconds = 1200;

    // The user's AI: a text in, the answer or none out; `stop` is cancelled when the budget
    // passes, and the ask must then end its engine run (BackgroundAI::answerWithChosenEngine does).
    using Ask = std::function<QCoro::Task<std::optional<QString>>(QString prompt, std::shared_ptr<RunHandle> stop)>;
    using Cache = PrivateStore<std::map<QString, QStringList>>;
    using Readings = PrivateStore<std::map<QString, promises::Reading>>;

    struct Twins {
        std::map<QString, QDateTime> asked; // ask key (the group's keys, sorted, "\n"-joined) → answered
        std::map<QString, QString> of;      // a promise's key → the earlier promise's it repeats
        static auto jsonFields()
        {
            return std::tuple{json::field("asked", &Twins::asked), json::field("of", &Twins::of)};
        }
        bool operator==(const Twins &) const = default;
    };
    using TwinStore = PrivateStore<Twins>;

    // The three stores; each must outlive the reader.
    struct Stores {
        Cache &conversations;
        Readings &readings;
        TwinStore &twins;
    };
    // Seconds on a clock that runs through suspend (the boot clock), for the rests; and the
    // wait for one answer on the same clock.
    using Clock = std::function<double()>;

    PromiseReader(Ask ask, Stores stores, Clock clock = {}, LocalClock local = {});

    // "conversation:" + the conversation's FNV-1a hash in base 36.
    [[nodiscard]] static QString conversationKey(const QString &conversation);
    // The question for one conversation: its last 6,000 characters, where a chat's newest
    // messages are.
    [[nodiscard]] static QString question(const QString &conversation, const QString &userName);
    // The promises of an answer that occur in `conversation`; none when the answer can't be read.
    [[nodiscard]] static std::optional<QStringList> promisesIn(const QString &answer, const QString &conversation);
    // The ask key of a group of promises.
    [[nodiscard]] static QString askKey(const QList<brief::Promise> &group);
    // Promises to one person (by person key), each oldest first and cut to its 6 newest; only
    // groups of two or more.
    [[nodiscard]] static QList<QList<brief::Promise>> twinGroups(const QList<brief::Promise> &promises);

    // The promises the user wrote in the conversation; the cached list when the text was asked
    // before; empty on any failure (then nothing is remembered).
    QCoro::Task<QStringList> conversationPromises(QString conversation, QString userName,
                                                  std::chrono::milliseconds budget);
    // The current readings of the promises, by promise key: stored ones whose excerpt hasn't
    // grown, and those of one question about the first 8 others.
    QCoro::Task<std::map<QString, promises::Reading>> readAll(QList<brief::Promise> promises, QString userName,
                                                              std::chrono::milliseconds budget);
    // The stored twin links after asking about each unasked group of promises to one person.
    QCoro::Task<std::map<QString, QString>> findTwins(QList<brief::Promise> promises, QString userName,
                                                      std::chrono::milliseconds budget);
    // The twin links kept from earlier runs.
    [[nodiscard]] std::map<QString, QString> storedTwins() const;

private:
    struct Gate {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    struct Take {
        Gate &gate;
        bool await_ready() const noexcept { return !gate.busy; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiting.push_back(h); }
        void await_resume() noexcept { gate.busy = true; }
    };
    void release();
    [[nodiscard]] bool resting(const std::optional<double> &failure) const;
    QCoro::Task<std::optional<QString>> askWithin(QString prompt, std::chrono::milliseconds budget);

    Ask m_ask;
    Stores m_stores;
    Clock m_clock;
    LocalClock m_local;
    Gate m_gate;
    QStringList m_stored; // conversation keys stored by this reader, oldest first
    // When each kind of question last failed, on m_clock; none: ready.
    std::optional<double> m_conversationFailure;
    std::optional<double> m_readingFailure;
    std::optional<double> m_twinsFailure;
};

} // namespace mivel
