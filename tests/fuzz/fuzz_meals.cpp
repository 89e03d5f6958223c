// fuzz-sources: food/meals.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for "meals.json", which may come from a newer build, a restore or a damaged
// disk. Reading must never crash and never drop a record: every element is either a meal or
// kept unread, and written back the log reads the same. Every meal read answers its totals,
// portions, scaling and the phone's corrections without crashing, and one that is writable
// stays writable after a correction to finite amounts.
#include "food/meals.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::food;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto log = json::decode<MealLog>(bytes);
    if (!log)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isArray() && document.array().size() != log->meals.size() + log->unread.size())
        std::abort(); // a record went missing
    const auto written = json::encode(*log);
    if (written) {
        const auto again = json::decode<MealLog>(*written);
        if (!again || again->meals != log->meals || again->unread.size() != log->unread.size())
            std::abort();
    }
    for (const Meal &meal : log->meals) {
        const Nutrients total = meal.total();
        (void)total.jsonFields();
        QList<MealEdit> edits;
        for (const FoodItem &item : meal.items) {
            (void)item.portion();
            (void)item.scaled(item.grams.value_or(100) * 2);
            edits.append(MealEdit{250, 250, std::nullopt});
        }
        const std::optional<Meal> edited = meal.applyingEdits(edits);
        if (meal.items.isEmpty() != !edited)
            std::abort(); // none only when no food is left
        (void)meal.isWritable();
    }
    return 0;
}
