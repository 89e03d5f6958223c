#include "shell/workpalette.h"

#include "app/wallclock.h"
#include "shell/workarea.h"

#include <QLocale>
#include <QTimeZone>

#include <memory>

namespace mivel {

QList<PaletteAction> workPaletteCommands(const WorkPaletteParts &parts)
{
    QList<PaletteAction> commands;
    if (!parts.area)
        return commands;
    WorkArea *area = parts.area;
    const QDateTime now = parts.clock ? parts.clock() : QDateTime::currentDateTime();

    // The week's best stretch, tomorrow.
    if (const std::optional<std::pair<int, int>> stretch = area->bestStretch()) {
        const auto [from, to] = *stretch;
        const QDate tomorrow = now.toLocalTime().date().addDays(1);
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const std::optional<QDateTime> start = wallClockTime(tomorrow, QTime(from, 0), zone);
        const std::optional<QDateTime> end = wallClockTime(tomorrow, QTime(to, 0), zone);
        if (start && end) {
            // Whole hours as plain numbers, whatever the clock's form: "9:00–11:00".
            const QString span = QStringLiteral("%1:00–%2:00").arg(from).arg(to);
            const int minutes = (to - from) * 60;
            // The journal entry of this run, for its undo.
            auto kept = std::make_shared<std::optional<QUuid>>();
            PaletteAction block;
            block.command = PaletteCommand{QStringLiteral("Block ") + span + QStringLiteral(" tomorrow for deep work"),
                                           QStringLiteral("Your best stretch"), QStringLiteral("calendar.badge.plus"),
                                           QStringLiteral("#7DD3FC"), true, QStringLiteral("work:block")};
            block.question = QStringLiteral("Put “Deep work” in your calendar tomorrow, %1, with a reminder 5 minutes before?")
                                 .arg(span);
            block.doneTitle = QStringLiteral("Kept %1 min for deep work").arg(minutes);
            block.run = [area, start = *start, minutes, kept]() -> QCoro::Task<PaletteResult> {
                const std::expected<QUuid, QString> entry = area->keepFocusBlock(start, minutes);
                if (!entry)
                    return paletteDone(std::unexpected(entry.error()));
                *kept = *entry;
                return paletteDone();
            };
            block.undo = [undo = parts.undo, kept]() -> QCoro::Task<PaletteResult> {
                if (!undo || !*kept)
                    return paletteDone(std::unexpected(QStringLiteral("There is nothing to take out.")));
                return [](auto undo, QUuid entry) -> QCoro::Task<PaletteResult> {
                    auto undoing = undo(entry);
                    const std::optional<QString> problem = co_await std::move(undoing);
                    if (problem)
                        co_return std::unexpected(*problem);
                    co_return PaletteResult{};
                }(undo, **kept);
            };
            commands << block;
        }
    }

    // Claude Code in one of the first four projects.
    for (const work::Project &project : area->startFolders(now)) {
        const QString path = *project.path;
        PaletteAction start;
        start.command = PaletteCommand{QStringLiteral("Start an agent in ") + project.name,
                                       QStringLiteral("Claude Code in a terminal"), QStringLiteral("terminal"),
                                       QStringLiteral("#E07A52"), false, QStringLiteral("work:start:") + path};
        start.question = QStringLiteral("Start Claude Code in %1? A terminal opens in %2 with Claude Code, which can read "
                                        "and change files there and run programs.")
                             .arg(project.name, path);
        start.run = [area, path]() -> QCoro::Task<PaletteResult> {
            return [](WorkArea *area, QString path) -> QCoro::Task<PaletteResult> {
                auto starting = area->startAgent(path);
                const std::expected<void, QString> started = co_await std::move(starting);
                if (!started)
                    co_return std::unexpected(started.error());
                co_return PaletteResult{};
            }(area, path);
        };
        commands << start;
    }
    return commands;
}

} // namespace mivel
