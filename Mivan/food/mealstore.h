#pragma once

// MealStore: the logged meals ("meals.json" in the data folder: the JSON array of meals in the
// order they were added, dates as seconds since 1970, written whole and atomically with mode
// 0600 on every change) and their photos ("meal-photos/<ID>.jpg" beside it, JPEG at most 1200
// pixels on a side, mode 0600).
//
// One record that doesn't read never empties the log: it is kept as it was, written back after
// the others, and logged once as the log opens. A file that isn't a list at all is set aside
// (PrivateStore) and the log starts empty.
//
// Changes (add, replace, update, remove) save at once; a failed save is returned, leaves the log and
// the photo as they were, and calls no change hook. Remove deletes only a photo named like one
// of ours ("<UUID>.jpg") inside the photo folder. Queries copy under the store's lock and work
// on the copy: the meals of a day in time order (equal times in the order added), its totals,
// and the totals of the days of a window. Days are calendar days in the log's zone. Safe from
// any thread.

#include "app/privatestore.h"
#include "food/meals.h"

#include <QJsonArray>
#include <QTimeZone>

#include <expected>
#include <functional>
#include <optional>

namespace mivel::food {

struct DayTotal {
    QDateTime day; // start of the day
    Nutrients total;
    int meals = 0;
    bool operator==(const DayTotal &) const = default;
};

// Sorts by date, earliest first; equal dates keep their order.
void sortMealsByDate(QList<Meal> &meals);

class MealStore
{
public:
    static constexpr auto kFileName = "meals.json";
    static constexpr auto kPhotoFolder = "meal-photos";
    static constexpr int kPhotoPixels = 1200;

    // No file: in memory only. No photo folder: no photos are kept.
    MealStore(std::optional<QString> file, std::optional<QString> photos,
              QTimeZone zone = QTimeZone::systemTimeZone());

    [[nodiscard]] static QString defaultFile();
    [[nodiscard]] static QString defaultPhotos();

    [[nodiscard]] QList<Meal> all() const;
    // The meals of the calendar day of `at`, earliest first.
    [[nodiscard]] QList<Meal> meals(const QDateTime &at) const;
    [[nodiscard]] Nutrients totals(const QDateTime &at) const;
    // One entry per day with meals among the `days` days ending with `at`'s day, oldest first.
    [[nodiscard]] QList<DayTotal> dayTotals(int days, const QDateTime &at) const;
    [[nodiscard]] std::optional<Meal> meal(const QUuid &id) const;
    // Records that didn't read, kept in the file.
    [[nodiscard]] qsizetype unreadCount() const;

    // Appends a meal; refused when its date isn't valid, a number isn't finite, or its id is
    // taken.
    std::expected<void, QString> add(const Meal &meal);
    // Replaces the first meal with the same id in its place; false when there is none.
    std::expected<bool, QString> replace(const Meal &meal);
    // What a removal does with the meal's photo: deletes it, or leaves it for the caller (who
    // moves it to the Trash so the removal can be undone).
    enum class PhotoFate { Delete, Keep };
    // Removes the first meal with `id` and then its photo; none when there is none.
    std::expected<std::optional<Meal>, QString> remove(const QUuid &id, PhotoFate photo = PhotoFate::Delete);
    // What update did.
    enum class Updated { Missing, Replaced, Removed };
    // Reads the first meal with `id`, changes it with `edit` and puts the result in its place,
    // all under the store's lock, so a change made meanwhile (on another thread) is neither lost
    // nor edited by positions it no longer has; `edit` giving none removes the meal (and its
    // photo). Refused, changing nothing, when the edited meal isn't writable or has another id.
    std::expected<Updated, QString> update(const QUuid &id, const std::function<std::optional<Meal>(const Meal &)> &edit);
    // A JPEG of the image at `source` as the photo of meal `id`: its file name, or none when the
    // source isn't an image or the write failed. Changes no meal.
    [[nodiscard]] std::optional<QString> savePhoto(const QString &source, const QUuid &id);
    // Where a meal's photo is: none unless `name` is one of ours and a photo folder is set.
    [[nodiscard]] std::optional<QString> photoPath(const QString &name) const;
    // "<UUID>.jpg", the UUID in upper case: the only names the store writes and deletes.
    [[nodiscard]] static bool isPhotoName(const QString &name);

    // Called after every saved change, on the saving thread.
    void setOnChange(std::function<void()> onChange) { m_store.setOnChange(std::move(onChange)); }
    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

private:
    PrivateStore<MealLog> m_store;
    std::optional<QString> m_photos;
    QTimeZone m_zone;
};

} // namespace mivel::food
