#pragma once

// What a code card shows of a fenced block: the header's language name, and, for a short block
// in a shell or device command language whose lines are a plain list of commands, one row per
// command (CodeLine) with its placeholders ("<host>") picked out.
//
//   CodeCardText::commandLines("bash", "ls -la\n# then\ncd <dir>")
//       -> {command "ls -la", caption "then", command "cd <dir>"}

#include "agent/panel/codeline.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace mivel {

class CodeCardText
{
public:
    // A block with more content lines than this is shown as plain code.
    static constexpr qsizetype kMostCommandLines = 40;

    // The 19 language tags whose blocks may become command rows (the empty tag included);
    // compared exactly.
    [[nodiscard]] static const QSet<QString> &shellLanguages();

    // The rows of a block, or none when it is shown as plain code: not a shell language, more
    // than 40 content lines, an indented content line, or no command at all.
    [[nodiscard]] static std::optional<QList<CodeLine>> commandLines(const QString &lang, QStringView code);

    // The header's name for a tag: "Terminal", "FortiGate CLI", "Cisco CLI", "PowerShell",
    // "Command Prompt", "CLI"; otherwise a tag of up to four characters in capitals, a longer
    // one with its first character raised.
    [[nodiscard]] static QString languageName(const QString &lang);

    // Where the placeholders of a command are: "<", one or more characters that are neither
    // "<", ">" nor white space, ">"; as (start, length), left to right.
    [[nodiscard]] static QList<QPair<qsizetype, qsizetype>> placeholders(QStringView command);
    // The command as Qt rich text with its placeholders in `accent`, everything else escaped.
    [[nodiscard]] static QString highlightedHtml(const QString &command, const QColor &accent);
};

} // namespace mivel
