#pragma once

// A saved chat as one Markdown document, for "Export as Markdown…" in the chats window: the
// title as a level-one heading, the creation date in italics, then per turn a rule, the user's
// message after "**You:** " and the answer texts (Markdown already, copied as they are), errors
// ("> ⚠️ …") and notes ("> title — detail") as block quotes.
//
//   const QString text = chatMarkdown(saved, library.title(saved));
//   if (auto written = writeChatMarkdown(path, text); !written) show(written.error());
//
// The document keeps its structure whatever the texts hold: a code fence an answer or message
// leaves open is closed where that text ends (so it can't swallow the turns after it), a
// message that starts with a fence begins on a line of its own, multi-line errors and notes stay
// inside their quote, and a title keeps to one line.

#include "agent/chat/savedchat.h"

#include <QLocale>
#include <QString>

#include <expected>

namespace mivel {

[[nodiscard]] QString chatMarkdown(const SavedChat &chat, const QString &title, const QLocale &locale = QLocale());

// The file name the save dialog proposes: the title with "/" as "-", cut to its first 60
// characters, and ".md".
[[nodiscard]] QString chatMarkdownFileName(const QString &title);

// Writes the document as UTF-8, atomically (the whole file or nothing), replacing a file of
// that name. Why it failed, in words for the user.
std::expected<void, QString> writeChatMarkdown(const QString &path, const QString &text);

// `text` with a code fence it leaves open closed at its end; `firstLineIsInline` when the
// text's first line follows other text on its line (it can't open a fence there).
[[nodiscard]] QString closeOpenFence(const QString &text, bool firstLineIsInline = false);

} // namespace mivel
