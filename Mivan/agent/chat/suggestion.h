#pragma once

// The ready-made requests the panel offers while the chat is empty: at most three, from one
// habit of the user (offered as an automation to create), the suggestions for the app in front,
// and fixed defaults that lean on the screen memory when it records and on files when it doesn't.

#include "app/frontapp.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace mivel {

// One suggested request; identified by its title.
struct Suggestion {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString prompt MEMBER prompt CONSTANT)

public:
    QString title;
    QString subtitle;
    QString glyph;  // a symbol name
    QString tint;   // "#" and six hexadecimal digits
    QString prompt; // sent as the request when chosen
    bool operator==(const Suggestion &) const = default;
};

// What the suggestions read of one detected habit (an app, document or site the user opens at
// about the same time on most days).
struct HabitSuggestionInput {
    QString app;                   // the app's name
    QString what;                  // a document's file name, a site's host, or the app's name
    std::optional<QString> target; // the document as recorded, else the page address
    QString timeText;              // the suggested time of today, short style; empty when none
    bool weekdaysOnly = false;
    bool operator==(const HabitSuggestionInput &) const = default;
};

// "Automate: open <what> every weekday|every day" ...
[[nodiscard]] Suggestion habitSuggestion(const HabitSuggestionInput &habit);

// What the list is made from.
struct SuggestionInputs {
    QList<HabitSuggestionInput> habits; // most frequent first; empty when habits are off
    bool memoryAvailable = false;       // the screen-memory store opened
    bool memoryPaused = false;          // recording is paused
    std::optional<FrontApp> front;      // the app in front when the panel opened
};

// The suggestions to show, at most three, in display order.
[[nodiscard]] QList<Suggestion> suggestionList(const SuggestionInputs &inputs);

// The fixed suggestions.
namespace suggestions {
[[nodiscard]] Suggestion whereWasI();
[[nodiscard]] Suggestion yesterday();
[[nodiscard]] Suggestion hugeFiles();
[[nodiscard]] Suggestion downloadsWeek();
[[nodiscard]] Suggestion installers();
[[nodiscard]] Suggestion freeSpace();
} // namespace suggestions

} // namespace mivel

Q_DECLARE_METATYPE(mivel::Suggestion)
