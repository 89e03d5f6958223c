#pragma once

// The two questions the promise reader puts to the AI about found promises, and how their
// answers are read. The reading question turns a batch of promises into readings (each promise
// said again as one short task, its area, the other person's reply, a due date, whether it was
// already kept); the twin question asks which promises to one person are the same task. The
// answers are read leniently: the JSON object from the first "{" to the last "}", each usable
// member taken on its own and the rest skipped.

#include "app/jsoncodec.h"
#include "memory/insights/insightformat.h"
#include "promises/briefpromise.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <tuple>

namespace mivel::promises {

// What the AI said about one promise.
struct Reading {
    QString clear;               // the promise as one short task, 4 to 220 characters
    std::optional<QString> area; // "work", "life" or "trip"
    std::optional<QString> reply; // what the other person answered, at most 160 characters
    std::optional<bool> done;    // the messages show it was kept
    std::optional<QDateTime> due;
    QDateTime read;              // when the reading was recorded
    qint64 seen = 0;             // the excerpt's length in characters then

    static auto jsonFields()
    {
        return std::tuple{json::field("clear", &Reading::clear), json::field("area", &Reading::area),
                          json::field("reply", &Reading::reply), json::field("done", &Reading::done),
                          json::field("due", &Reading::due),     json::field("read", &Reading::read),
                          json::field("seen", &Reading::seen)};
    }
    bool operator==(const Reading &) const = default;
};

// The JSON object between the answer's first "{" and last "}"; none when there is none, it
// doesn't parse, or it isn't an object.
[[nodiscard]] std::optional<QJsonObject> answerObject(const QString &answer);

// The reading question for a batch of promises (numbered from 1); `clock` writes each
// promise's time in the locale's abbreviated date and short time.
[[nodiscard]] QString readingPrompt(const QList<brief::Promise> &promises, const QString &name,
                                    const LocalClock &clock = {});
// The readings of an answer by item number (1 to count); none when no member is usable.
// `read` is `now`, `seen` 0: the reader sets both when it stores them.
[[nodiscard]] std::optional<std::map<int, Reading>> parseReadings(const QString &answer, int count,
                                                                  const QDateTime &now = QDateTime::currentDateTimeUtc(),
                                                                  const QTimeZone &zone = QTimeZone::systemTimeZone());

// The twin question for promises to one person, oldest first.
[[nodiscard]] QString twinsPrompt(const QList<brief::Promise> &promises, const QString &name,
                                  const LocalClock &clock = {});
// The lists of item numbers that are one task (each sorted, at least two); none without a
// "same" array. An empty list is an answer.
[[nodiscard]] std::optional<QList<QList<int>>> parseTwins(const QString &answer, int count);

} // namespace mivel::promises
