#pragma once

// One line of a fenced shell block read as something to run: a command (its prompt "$ " or
// "% " taken off, a trailing comment after two spaces and "#" set apart) or a caption (a line
// starting "#" or "//", shown as a small heading between commands).
//
//   CodeLine::parse(u"$ apt install jq  # JSON tool") == CodeLine::command("apt install jq", "JSON tool")

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace mivel {

struct CodeLine {
    enum class Kind { Command, Caption };

    Kind kind = Kind::Command;
    QString text;                   // the command as copied, or the caption
    std::optional<QString> comment; // commands: the trailing comment, never empty

    [[nodiscard]] static CodeLine command(QString text, std::optional<QString> comment = std::nullopt)
    {
        return {Kind::Command, std::move(text), std::move(comment)};
    }
    [[nodiscard]] static CodeLine caption(QString text) { return {Kind::Caption, std::move(text), std::nullopt}; }
    bool operator==(const CodeLine &) const = default;

    // None for a blank line.
    [[nodiscard]] static std::optional<CodeLine> parse(QStringView line);
    // Every line of `code` that is not blank, in order.
    [[nodiscard]] static QList<CodeLine> parseAll(QStringView code);
};

} // namespace mivel
