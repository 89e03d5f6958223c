#pragma once

// The small text rules dictation decides a turn with: how long a pause ends an utterance, whether
// a reply closes a spoken conversation, and how many letters a draft holds. Pure functions.

#include <QString>

namespace mivel::dictation {

// Seconds of quiet after which the words shown so far count as finished: 1.5 after a question
// mark, 3.0 when the last word leaves the sentence open ("to", "the", "and", ...) or there are
// fewer than three words, else 2.0. (The speech model gives no punctuation, so the 1.5 s
// question rule only fires for typed-in text.)
[[nodiscard]] double settleTime(const QString &words);

// "Thank you, that's all", "okay, bye then", "no": a reply that ends the spoken conversation.
[[nodiscard]] bool isClosingPhrase(const QString &text);

// Letters in the text (by code point).
[[nodiscard]] int letterCount(const QString &text);

} // namespace mivel::dictation
