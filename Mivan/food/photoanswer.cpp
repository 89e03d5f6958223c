#include "food/photoanswer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mivel::food {
namespace {

// One line, no control characters, at most `most` characters.
QString cleanText(const QString &text, qsizetype most)
{
    QString out;
    out.reserve(std::min(text.size(), most));
    for (const QChar c : text) {
        if (out.size() >= most)
            break;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += u' ';
        else
            out += c;
    }
    // A surrogate pair cut in half is dropped.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out.simplified();
}

} // namespace

std::optional<PhotoLook> parsePhotoAnswer(QStringView answer)
{
    if (answer.size() > kMostAnswerChars)
        return std::nullopt;
    const qsizetype first = answer.indexOf(u'{');
    const qsizetype last = answer.lastIndexOf(u'}');
    if (first < 0 || last <= first)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue food = object.value(QStringLiteral("food"));
    if (food.isBool() && !food.toBool()) {
        const QJsonValue what = object.value(QStringLiteral("what"));
        QString text = what.isString() ? cleanText(what.toString(), kMostLookWhat) : QString();
        if (text.isEmpty())
            text = QStringLiteral("not food");
        return NotFood{text};
    }
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (!items.isArray())
        return std::nullopt;
    const QJsonArray list = items.toArray();
    if (list.isEmpty() || list.size() > kMostLookItems)
        return std::nullopt;
    for (const QJsonValue &item : list)
        if (!item.isObject())
            return std::nullopt;
    PhotoMeal meal;
    meal.items = list;
    const QJsonValue title = object.value(QStringLiteral("title"));
    if (title.isString())
        meal.title = cleanText(title.toString(), kMostLookTitle);
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    if (kind.isString()) {
        const QString k = kind.toString();
        if (k == u"breakfast" || k == u"lunch" || k == u"dinner" || k == u"snack")
            meal.kind = k;
    }
    return meal;
}

} // namespace mivel::food
