#pragma once

// What a vision model answered about a meal photo. The model is asked for one JSON object (its
// foods with their portions and nutrients, or "food": false with a few words on what the photo
// shows); the answer is read leniently (prose or a code fence around the object, the first "{"
// to the last "}"), but nothing in it is trusted beyond its shape: the foods are passed on as
// they came and read by the food tools' own checks, a kind counts only when it is one of the
// four lower-case names, and the texts are cut to their bounds.

#include <QJsonArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace mivel::food {

struct PhotoMeal {
    QString title;              // may be empty
    std::optional<QString> kind; // "breakfast", "lunch", "dinner" or "snack" exactly
    QJsonArray items;           // at least one object, as the model wrote them
    bool operator==(const PhotoMeal &) const = default;
};

struct NotFood {
    QString what; // "not food" when the model said nothing
    bool operator==(const NotFood &) const = default;
};

using PhotoLook = std::variant<PhotoMeal, NotFood>;

// Longest answer read (a model that runs on is cut off before parsing) and longest texts kept.
inline constexpr qsizetype kMostAnswerChars = 64 * 1024;
inline constexpr qsizetype kMostLookTitle = 200;
inline constexpr qsizetype kMostLookWhat = 120;
inline constexpr qsizetype kMostLookItems = 50;

// None when the answer holds no JSON object, or a meal without a list of food objects.
[[nodiscard]] std::optional<PhotoLook> parsePhotoAnswer(QStringView answer);

} // namespace mivel::food
