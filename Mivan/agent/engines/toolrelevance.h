#pragma once

#include "agent/engines/toolhost.h"

#include <QSet>
#include <QStringList>

namespace mivel {

// The 15 tools a small local model is always steered towards.
[[nodiscard]] const QSet<QString> &coreToolNames();

// The words of `text`, in order: runs of characters (grapheme clusters) whose first code point
// is Alphabetic; everything else (digits, blanks, punctuation, symbols, emoji) separates words.
[[nodiscard]] QStringList promptWords(const QString &text);

// How well `tool` matches the prompt: the number of words of `words` found anywhere in the
// tool's name (with "_" as blanks) and description, lower-cased, plus 2 for a core tool.
[[nodiscard]] int toolRelevance(const ToolSpec &tool, const QSet<QString> &words, const QSet<QString> &coreNames);

// At most `limit` of `tools` (the request's offer, in registry order) ranked for `prompt`: the
// words of the lower-cased prompt longer than 3 characters score every tool; tools scoring 0
// are dropped; higher scores first, ties in the given order.
[[nodiscard]] QList<ToolSpec> relevantTools(const QList<ToolSpec> &tools, const QString &prompt, qsizetype limit);

} // namespace mivel
