#pragma once

// One thing the assistant proposes for the user's day (a life suggestion) and the day's chosen
// suggestions (your day). Plain values with no coded form of their own: a suggestion lives as
// long as the list that holds it. Only the three enumerations read and write a raw text (the
// JSON codec's enumerations: a text that names no case is a decoding error). The day's choice
// over them is `chooseYourDay` (agent/chat/daysuggestions.h).

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace mivel {

struct LifeSuggestion {
    enum class Area { Sleep, Training, Food, Travel, Money, Focus, Admin, Home };
    enum class Level { Tell, Prepare, Do };
    enum class Handle { Coach, DayPlan };

    // One tool call that carries the suggestion out: the tool's name and its arguments as JSON
    // text.
    struct Step {
        QString tool;
        QString arguments;
        bool operator==(const Step &) const = default;
    };

    QString key;  // its identity: a prefix, a colon, what it is about ("renew:<id>")
    QString kind; // the sort, one lower-camel word ("renew", "bedtime")
    Area area = Area::Admin;
    QString title;
    QString why;
    QString symbol;
    Level level = Level::Tell;
    QList<Step> actions;
    std::optional<QString> actionLabel;
    std::optional<Handle> handle;
    std::optional<QDateTime> when;
    double benefit = 0;    // 0 to 1
    double confidence = 0; // 0 to 1
    double urgency = 0;    // 0 to 1
    double effort = 0;     // 0 to 1
    QSet<QString> goals;   // the user's aims it serves, by the profile's raw goal texts ("sleep")
    QSet<QString> tags;    // what it claims of the day ("bedtimeTonight", "earlyFlight")

    [[nodiscard]] const QString &id() const { return key; }

    // Equal when every field is: texts by content, optionals both absent or both equal, actions
    // step by step in order, goals and tags as sets; the four numbers by floating-point equality,
    // so a suggestion holding a number that is not a number equals nothing, itself included.
    bool operator==(const LifeSuggestion &other) const;
};

// Sure enough to be one of the day's items (0.75 and up), or to be reviewed (0.45 up to 0.75).
[[nodiscard]] bool isSure(const LifeSuggestion &suggestion);
[[nodiscard]] bool isUnsure(const LifeSuggestion &suggestion);

// The day's suggestions: at most five sure ones (three on a busy day), best first, none
// clashing; the unsure ones apart, best first; whether the day is busy.
struct YourDay {
    QList<LifeSuggestion> items;
    QList<LifeSuggestion> unsure;
    bool busy = false;
    bool operator==(const YourDay &) const = default;
};

// Whether timed busy events fill more than six tenths of the working hours from `workStart` to
// `workEnd` (minutes since midnight). Working hours of no length (an end at or before the
// start) make no day busy.
[[nodiscard]] bool isBusyDay(int busyMinutes, int workStart, int workEnd);

// The eight areas in their order; raw texts exactly as written ("sleep", "dayPlan", "do").
[[nodiscard]] const std::array<LifeSuggestion::Area, 8> &allSuggestionAreas();
[[nodiscard]] QString suggestionAreaRaw(LifeSuggestion::Area area);
[[nodiscard]] std::optional<LifeSuggestion::Area> suggestionAreaFromRaw(const QString &text);
[[nodiscard]] QString suggestionLevelRaw(LifeSuggestion::Level level);
[[nodiscard]] std::optional<LifeSuggestion::Level> suggestionLevelFromRaw(const QString &text);
[[nodiscard]] QString suggestionHandleRaw(LifeSuggestion::Handle handle);
[[nodiscard]] std::optional<LifeSuggestion::Handle> suggestionHandleFromRaw(const QString &text);

} // namespace mivel

namespace mivel::json {
template<>
struct EnumNames<mivel::LifeSuggestion::Area> {
    using A = mivel::LifeSuggestion::Area;
    static constexpr std::pair<A, const char *> values[] = {{A::Sleep, "sleep"}, {A::Training, "training"},
                                                            {A::Food, "food"},   {A::Travel, "travel"},
                                                            {A::Money, "money"}, {A::Focus, "focus"},
                                                            {A::Admin, "admin"}, {A::Home, "home"}};
};
template<>
struct EnumNames<mivel::LifeSuggestion::Level> {
    using L = mivel::LifeSuggestion::Level;
    static constexpr std::pair<L, const char *> values[] = {{L::Tell, "tell"}, {L::Prepare, "prepare"}, {L::Do, "do"}};
};
template<>
struct EnumNames<mivel::LifeSuggestion::Handle> {
    using H = mivel::LifeSuggestion::Handle;
    static constexpr std::pair<H, const char *> values[] = {{H::Coach, "coach"}, {H::DayPlan, "dayPlan"}};
};
} // namespace mivel::json
