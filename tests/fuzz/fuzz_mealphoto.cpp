// fuzz-sources: food/photoanswer.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=70000
//
// libFuzzer target for what a vision model answers about a meal photo: any text at all, read
// for one JSON object. Reading must never crash; what it gives keeps its promises: a meal has
// one to kMostLookItems food objects, a kind only when it is one of the four lower-case names, a
// title of one line within its bound; not food has a few words of one line, never empty.
#include "food/photoanswer.h"

#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace mivel::food;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool oneLine(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return text == text.simplified();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<PhotoLook> look = parsePhotoAnswer(answer);
    if (!look)
        return 0;
    if (const auto *meal = std::get_if<PhotoMeal>(&*look)) {
        check(!meal->items.isEmpty() && meal->items.size() <= kMostLookItems);
        for (const QJsonValue &item : meal->items)
            check(item.isObject());
        if (meal->kind)
            check(*meal->kind == u"breakfast" || *meal->kind == u"lunch" || *meal->kind == u"dinner" || *meal->kind == u"snack");
        check(meal->title.size() <= kMostLookTitle && oneLine(meal->title));
        // Read again, the same text gives the same look.
        check(parsePhotoAnswer(answer) == look);
    } else {
        const auto &notFood = std::get<NotFood>(*look);
        check(!notFood.what.isEmpty() && notFood.what.size() <= kMostLookWhat && oneLine(notFood.what));
    }
    return 0;
}
