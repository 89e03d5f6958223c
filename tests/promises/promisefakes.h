#pragma once

// Doubles shared by the promise tests: an AI that answers from a list (optionally late), and
// the three stores of a reader in a temporary folder, with a clock the test moves.

#include "promises/promisereader.h"

#include "platform/signalwait.h"

#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace mivel::test {

struct FakeAI {
    QStringList asked;
    int stopped = 0; // asks that saw their stop handle cancelled
    QList<std::optional<QString>> answers;
    std::chrono::milliseconds delay{0};
    // Answers by what the question asks: the conversation, the reading or the twin question.
    std::function<std::optional<QString>(const QString &prompt)> answerFor;

    PromiseReader::Ask ask()
    {
        return [this](QString text, std::shared_ptr<RunHandle> stop) -> QCoro::Task<std::optional<QString>> {
            asked << text;
            if (delay > std::chrono::milliseconds::zero())
                co_await SignalWait::after(delay);
            if (stop->isCancelled()) {
                ++stopped;
                co_return std::nullopt;
            }
            if (answerFor)
                co_return answerFor(text);
            std::optional<QString> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            co_return answer;
        };
    }
};

struct ReaderStores {
    QTemporaryDir folder;
    PromiseReader::Cache conversations{folder.filePath(QStringLiteral("promise-conversations.json")), {}};
    PromiseReader::Readings readings{folder.filePath(QStringLiteral("promise-readings.json")), {}};
    PromiseReader::TwinStore twins{folder.filePath(QStringLiteral("promise-twins.json")), {}};
    double seconds = 10000; // the boot clock the reader rests on

    PromiseReader::Stores stores() { return {conversations, readings, twins}; }
    PromiseReader::Clock clock()
    {
        return [this] { return seconds; };
    }
};

} // namespace mivel::test
