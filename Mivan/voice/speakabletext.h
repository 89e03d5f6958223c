#pragma once

// What of a reply is read aloud, and in which pieces.
//
// speakableText: only the prose of the reply (code blocks are never read); Markdown marks
// (headings, list and quote marks, emphasis, inline code ticks, tables' bars, rules, HTML tags)
// are dropped, links and pictures keep their text, bare web addresses go, and a trailing list of
// sources (a "Sources:" heading with the list under it, or lines that are only links) is cut.
// Lines are collapsed into one running text; a line that ends without a stop gets one, so a list
// is read item by item. May answer an empty text.
//
//   speakableText("## Plan\n- Buy **milk**\n- See [the map](https://x.org)\n```sh\nls\n```")
//       == "Plan. Buy milk. See the map."
//
// speechChunks: the text cut at sentence ends into chunks of at most `limit` characters (a
// sentence longer than that is cut at spaces), so a long reply starts at once and stops
// between chunks.

#include <QString>
#include <QStringList>

namespace mivel {

[[nodiscard]] QString speakableText(const QString &reply);

inline constexpr int kSpeechChunkLimit = 280;
[[nodiscard]] QStringList speechChunks(const QString &text, int limit = kSpeechChunkLimit);

// The spoken form of a chunk in `language` (written numbers, amounts, dates and times said as
// words) by the text normalization library; the chunk unchanged where the language has no
// grammar or nothing reads differently.
[[nodiscard]] QString spokenForm(const QString &chunk, const QString &language);
// The same through `entry`, a function shaped as the library's textnorm_tn_normalize_lang whose
// texts textnorm_free_string releases. The library answers every text of its languages, so a
// null answer is its internal fault: it is logged with the text's length and the entry's name,
// and the chunk is read as written.
using NormalizeEntry = char *(*)(const char *text, const char *language);
[[nodiscard]] QString spokenForm(const QString &chunk, const QString &language, NormalizeEntry entry);

// The language code textnorm and the synthesizer take for a locale ("en", "de", ..., "zh").
[[nodiscard]] QString speechLanguage(const QString &localeName);

} // namespace mivel
