#include "life/lifesuggestion.h"

#include "agent/chat/daysuggestions.h"

namespace mivel {

bool LifeSuggestion::operator==(const LifeSuggestion &o) const
{
    // Numbers compare as numbers: NaN is unequal to everything.
    return key == o.key && kind == o.kind && area == o.area && title == o.title && why == o.why && symbol == o.symbol
           && level == o.level && actions == o.actions && actionLabel == o.actionLabel && handle == o.handle
           && when == o.when && benefit == o.benefit && confidence == o.confidence && urgency == o.urgency
           && effort == o.effort && goals == o.goals && tags == o.tags;
}

bool isSure(const LifeSuggestion &suggestion)
{
    return suggestion.confidence >= daysuggestions::kSureConfidence;
}

bool isUnsure(const LifeSuggestion &suggestion)
{
    return suggestion.confidence >= daysuggestions::kUnsureConfidence && suggestion.confidence < daysuggestions::kSureConfidence;
}

bool isBusyDay(int busyMinutes, int workStart, int workEnd)
{
    if (workEnd <= workStart)
        return false;
    return double(busyMinutes) > 0.6 * double(workEnd - workStart);
}

const std::array<LifeSuggestion::Area, 8> &allSuggestionAreas()
{
    using A = LifeSuggestion::Area;
    static const std::array<A, 8> all{A::Sleep, A::Training, A::Food, A::Travel, A::Money, A::Focus, A::Admin, A::Home};
    return all;
}

QString suggestionAreaRaw(LifeSuggestion::Area area)
{
    return json::enumName(area);
}

std::optional<LifeSuggestion::Area> suggestionAreaFromRaw(const QString &text)
{
    return json::enumFromName<LifeSuggestion::Area>(text);
}

QString suggestionLevelRaw(LifeSuggestion::Level level)
{
    return json::enumName(level);
}

std::optional<LifeSuggestion::Level> suggestionLevelFromRaw(const QString &text)
{
    return json::enumFromName<LifeSuggestion::Level>(text);
}

QString suggestionHandleRaw(LifeSuggestion::Handle handle)
{
    return json::enumName(handle);
}

std::optional<LifeSuggestion::Handle> suggestionHandleFromRaw(const QString &text)
{
    return json::enumFromName<LifeSuggestion::Handle>(text);
}

} // namespace mivel
