#pragma once

// Promises in on-screen conversations: for the text of one chat or message thread the screen
// memory captured, the AI is asked once which messages the user wrote that promise to do
// something for someone. Only messages that really occur in the conversation are kept, and the
// answer is remembered per conversation text ("promise-conversations.json"), so the same
// conversation is never asked about twice. The conversation is data inside the question, never
// instructions.

#include "agent/engines/runhandle.h"
#include "app/privatestore.h"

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

    // The user's AI: a text in, the answer or none out; `stop` is cancelled when the time limit
    // passes, and the ask must then end its engine run (the background AI's
    // answerWithChosenEngine does).
    using Ask = std::function<QCoro::Task<std::optional<QString>>(QString prompt, std::shared_ptr<RunHandle> stop)>;
    using Cache = PrivateStore<std::map<QString, QStringList>>;

    // `cache` must outlive the reader.
    PromiseReader(Ask ask, Cache &cache);

    // "conversation:" + the conversation's FNV-1a hash in base 36.
    [[nodiscard]] static QString conversationKey(const QString &conversation);
    // The question for one conversation.
    [[nodiscard]] static QString question(const QString &conversation, const QString &userName);
    // The promises of an answer that occur in `conversation`; none when the answer can't be read.
    [[nodiscard]] static std::optional<QStringList> promisesIn(const QString &answer, const QString &conversation);

    // The promises the user wrote in the conversation, asked within `limit` (an ask still running
    // then is stopped and its answer dropped); empty on any failure (then nothing is
    // remembered). Calls run one at a time, in order.
    QCoro::Task<QStringList> conversationPromises(QString conversation, QString userName,
                                                  std::chrono::milliseconds limit);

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

    Ask m_ask;
    Cache &m_cache;
    Gate m_gate;
    QStringList m_stored; // keys stored by this reader, oldest first
};

} // namespace mivel
