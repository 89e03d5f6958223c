#include "agent/chat/suggestion.h"

#include "agent/chat/appcontext.h"

namespace mivel {

namespace suggestions {

Suggestion whereWasI()
{
    return {QStringLiteral("Where was I?"), QStringLiteral("Memory \u00b7 the last hour"),
            QStringLiteral("arrow.uturn.backward.circle.fill"), QStringLiteral("#0EA5E9"),
            QStringLiteral("What was I doing in the last hour? Offer to reopen it.")};
}

Suggestion yesterday()
{
    return {QStringLiteral("What did I work on yesterday?"), QStringLiteral("Memory \u00b7 your timeline"),
            QStringLiteral("clock.arrow.circlepath"), QStringLiteral("#EC4899"),
            QStringLiteral("What did I work on yesterday?")};
}

Suggestion hugeFiles()
{
    return {QStringLiteral("Show me huge files over 300 MB"),
            QStringLiteral("Files \u00b7 finds what's filling your disk"), QStringLiteral("internaldrive.fill"),
            QStringLiteral("#8B5CF6"), QStringLiteral("Show me huge files that are more than 300MB")};
}

Suggestion downloadsWeek()
{
    return {QStringLiteral("What did I download this week?"), QStringLiteral("Downloads \u00b7 last 7 days"),
            QStringLiteral("arrow.down.circle.fill"), QStringLiteral("#10B981"),
            QStringLiteral("Show files in my Downloads from the last 7 days")};
}

Suggestion installers()
{
    return {QStringLiteral("Find old installers I can delete"), QStringLiteral("Downloads \u00b7 .deb, .rpm, .AppImage"),
            QStringLiteral("shippingbox.fill"), QStringLiteral("#3B82F6"),
            QStringLiteral("Find installer files (.deb, .rpm, .AppImage, .run, .flatpakref and .zip installers) in Downloads that I can delete")};
}

Suggestion freeSpace()
{
    return {QStringLiteral("How much space do I have left?"), QStringLiteral("Storage \u00b7 this computer"),
            QStringLiteral("chart.pie.fill"), QStringLiteral("#F59E0B"), QStringLiteral("How much free space do I have?")};
}

} // namespace suggestions

Suggestion habitSuggestion(const HabitSuggestionInput &habit)
{
    const QString repeat = habit.weekdaysOnly ? QStringLiteral("every weekday") : QStringLiteral("every day");
    return {QStringLiteral("Automate: open %1 %2").arg(habit.what, repeat),
            QStringLiteral("You open it around %1 most days").arg(habit.timeText), QStringLiteral("bolt.fill"),
            QStringLiteral("#F59E0B"),
            QStringLiteral("Create an automation that opens %1 in %2 %3 at %4.")
                .arg(habit.target.value_or(habit.what), habit.app, repeat, habit.timeText)};
}

QList<Suggestion> suggestionList(const SuggestionInputs &inputs)
{
    using namespace suggestions;
    const bool fileManager = inputs.front && FrontAppReader::isFileManager(inputs.front->desktopId, {});

    if (!inputs.memoryAvailable || inputs.memoryPaused)
        return fileManager ? QList<Suggestion>{hugeFiles(), downloadsWeek(), installers()}
                           : QList<Suggestion>{hugeFiles(), installers(), freeSpace()};

    QList<Suggestion> list;
    if (!inputs.habits.isEmpty())
        list << habitSuggestion(inputs.habits.first());
    const std::optional<AppContext> context =
        appContext(inputs.front ? std::optional<QString>(inputs.front->desktopId) : std::nullopt);
    if (context)
        list << context->suggestions << whereWasI();
    else if (fileManager)
        list << hugeFiles() << downloadsWeek() << whereWasI();
    else
        list << whereWasI() << yesterday() << hugeFiles();
    if (list.size() > 3)
        list.resize(3);
    return list;
}

} // namespace mivel
