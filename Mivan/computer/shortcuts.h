#pragma once

// The user's shortcuts: executable files the user puts in the "shortcuts" folder of the data
// folder. list_shortcuts lists them on a card; run_shortcut runs one by name (always asking
// first), handing it "--input-path FILE" when there is an input text and always
// "--output-path FILE", where what it writes is the result. Both files are fresh, in a private
// temporary folder, and removed after the run.

#include "agent/tools/mivantool.h"

#include <chrono>

namespace mivel {

struct ShortcutPlaces {
    QString folder; // the user's shortcuts
    QString temp;   // a private (0700) folder for the input and output files
    std::chrono::milliseconds timeLimit{120000}; // a run that takes longer is stopped
};

class ListShortcuts final : public MivanTool
{
public:
    explicit ListShortcuts(ShortcutPlaces places);
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The shortcuts in `folder`: executable files, hidden ones and names starting with "-" left
    // out, sorted by name.
    [[nodiscard]] static QStringList names(const QString &folder);

private:
    ShortcutPlaces m_places;
};

class RunShortcut final : public MivanTool
{
public:
    static constexpr qsizetype kOutputCharacters = 4000;

    explicit RunShortcut(ShortcutPlaces places);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The name checked: none for a missing name, an error for one that could escape the folder
    // or read as an option.
    [[nodiscard]] static std::expected<QString, ToolError> checkedName(const ToolArguments &arguments);

private:
    ShortcutPlaces m_places;
};

} // namespace mivel
