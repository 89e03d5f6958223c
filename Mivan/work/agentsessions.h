#pragma once

// What a coding agent said last, from the tail of its newest Claude Code transcript
// ("~/.claude/projects/<folder name>/*.jsonl"), and the processes above an agent, walked to find
// the window it runs in. Blocking file reads: for worker threads.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace mivel {
class ProcSource;
}

namespace mivel::work {

// The most of a transcript read: its last 96,000 bytes.
inline constexpr qint64 kTranscriptTail = 96000;

// The transcript folder's name for a working folder: every character but an ASCII letter or
// digit becomes "-", counted by code point ("/a/Café" → "-a-Caf-").
[[nodiscard]] QString transcriptFolderName(const QString &folder);
// The same counted by UTF-16 unit, as older Claude Code builds wrote it ("/a/😀" → "-a---").
[[nodiscard]] QString transcriptFolderNameUtf16(const QString &folder);

// The newest line of the agent's own words in a transcript's tail: its text blocks joined, line
// breaks made spaces, at most 220 characters, without control characters; else "Wants to use
// <tool>" for a tool call; none when no line says either. A tail that starts inside the file is
// read from its first line break, so a cut character never spoils it.
[[nodiscard]] std::optional<QString> lastAgentMessage(const QByteArray &tail, bool fromStart);

// What the agent working in `folder` said last, from the newest transcript under
// `home`/.claude/projects (the code-point folder name first, then the UTF-16 one).
[[nodiscard]] std::optional<QString> lastSaid(const QString &home, const QString &folder);

// The parents of `pid` (nearest first, at most `most`), stopping below 2.
[[nodiscard]] QList<std::int32_t> parentsOf(const ProcSource &proc, std::int32_t pid, int most = 11);

} // namespace mivel::work
