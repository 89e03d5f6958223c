#include "promises/promisereading.h"

#include "mail/mailsense.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel::promises {

namespace {

const QString kQuote = QStringLiteral("\"");

QString timeOf(const brief::Promise &promise, const LocalClock &clock)
{
    return abbreviatedDateTimeText(promise.at, clock);
}

// Whitespace and line breaks off both ends.
QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// An item number: an optional sign and digits only, within 64 bits.
std::optional<qint64> wholeNumber(const QString &name)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < name.size() && (name[i] == u'+' || name[i] == u'-')) {
        negative = name[i] == u'-';
        ++i;
    }
    if (i == name.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<QJsonObject> answerObject(const QString &answer)
{
    const qsizetype first = answer.indexOf(u'{');
    const qsizetype last = answer.lastIndexOf(u'}');
    if (first < 0 || last < 0 || last <= first)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString readingPrompt(const QList<brief::Promise> &promises, const QString &name, const LocalClock &clock)
{
    const QString &q = kQuote;
    QString prompt = name
                     + QStringLiteral(" made each promise below in a message. Read their words with the messages around "
                                      "them — what came before, and what the other person answered after — and say "
                                      "back what ")
                     + name
                     + QStringLiteral(" promised as one short, clear task of under 20 words: what exactly, for whom and "
                                      "by when, with ")
                     + q + QStringLiteral("it") + q + QStringLiteral(", ") + q + QStringLiteral("them") + q
                     + QStringLiteral(" or ") + q + QStringLiteral("the meeting") + q
                     + QStringLiteral(" filled in from the messages. Start with a verb, as a task for ") + name
                     + QStringLiteral(", in the language of the messages — like ") + q
                     + QStringLiteral("Send Tomas the invite for tomorrow's meeting to work on the VPN integration "
                                      "together")
                     + q + QStringLiteral(". Add nothing the messages don't say.\nFor each, also give ") + q
                     + QStringLiteral("area") + q + QStringLiteral(": ") + q + QStringLiteral("work") + q
                     + QStringLiteral(", ") + q + QStringLiteral("life") + q + QStringLiteral(" or ") + q
                     + QStringLiteral("trip") + q + QStringLiteral(" (travel, flights, hotels); ") + q
                     + QStringLiteral("reply") + q
                     + QStringLiteral(": what the other person answered about it, in under 12 words, or ") + q + q
                     + QStringLiteral(" when they didn't; ") + q + QStringLiteral("due") + q
                     + QStringLiteral(": when it's due, as yyyy-MM-ddTHH:mm worked out from when it was said (") + q
                     + QStringLiteral("tomorrow") + q + QStringLiteral(", ") + q + QStringLiteral("by Friday") + q
                     + QStringLiteral(", ") + q + QStringLiteral("stasera") + q
                     + QStringLiteral("), only when they said when; and ") + q + QStringLiteral("done") + q
                     + QStringLiteral(": true only when the messages show it was already done.\nReply with one JSON "
                                      "object and nothing else, mapping each item's number to its answer, like {")
                     + q + QStringLiteral("1") + q + QStringLiteral(":{") + q + QStringLiteral("promise") + q
                     + QStringLiteral(":") + q + QStringLiteral("…") + q + QStringLiteral(",") + q
                     + QStringLiteral("area") + q + QStringLiteral(":") + q + QStringLiteral("work") + q
                     + QStringLiteral(",") + q + QStringLiteral("reply") + q + QStringLiteral(":") + q
                     + QStringLiteral("…") + q + QStringLiteral(",") + q + QStringLiteral("done") + q
                     + QStringLiteral(":false}}.\n");
    for (qsizetype i = 0; i < promises.size(); ++i) {
        const brief::Promise &p = promises[i];
        prompt += QStringLiteral("\nItem ") + QString::number(i + 1);
        prompt += QStringLiteral("\nTheir words: «") + p.text + QStringLiteral("»\n");
        if (!p.to.isEmpty())
            prompt += QStringLiteral("To: ") + p.to + QStringLiteral("\n");
        prompt += QStringLiteral("Seen in: ") + p.source + QStringLiteral(", ") + timeOf(p, clock) + QStringLiteral("\n");
        if (!p.excerpt.isEmpty())
            prompt += QStringLiteral("The messages around them:\n«") + p.excerpt.left(2000) + QStringLiteral("»\n");
    }
    return prompt;
}

std::optional<std::map<int, Reading>> parseReadings(const QString &answer, int count, const QDateTime &now,
                                                    const QTimeZone &zone)
{
    const std::optional<QJsonObject> object = answerObject(answer);
    if (!object)
        return std::nullopt;
    std::map<int, Reading> readings;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const std::optional<qint64> item = wholeNumber(it.key());
        if (!item || *item < 1 || *item > count)
            continue;
        if (!it.value().isObject())
            continue;
        const QJsonObject member = it.value().toObject();
        const QJsonValue promise = member.value(QStringLiteral("promise"));
        if (!promise.isString())
            continue;
        Reading reading;
        reading.clear = trimmedText(promise.toString());
        if (reading.clear.size() < 4 || reading.clear.size() > 220)
            continue;
        if (const QJsonValue area = member.value(QStringLiteral("area")); area.isString()) {
            const QString lower = area.toString().toLower();
            if (lower == QLatin1String("work") || lower == QLatin1String("life") || lower == QLatin1String("trip"))
                reading.area = lower;
        }
        if (const QJsonValue reply = member.value(QStringLiteral("reply")); reply.isString()) {
            const QString text = trimmedText(reply.toString());
            if (!text.isEmpty())
                reading.reply = text.left(160);
        }
        const QJsonValue done = member.value(QStringLiteral("done"));
        if (done.isBool())
            reading.done = done.toBool();
        else if (done.isDouble() && (done.toDouble() == 1.0 || done.toDouble() == 0.0))
            reading.done = done.toDouble() == 1.0;
        if (const QJsonValue due = member.value(QStringLiteral("due")); due.isString()) {
            const QString text = due.toString();
            reading.due = parseDayTime(text, zone);
            if (!reading.due)
                reading.due = parseDay(text, zone);
        }
        reading.read = now;
        reading.seen = 0;
        readings[int(*item)] = std::move(reading);
    }
    if (readings.empty())
        return std::nullopt;
    return readings;
}

QString twinsPrompt(const QList<brief::Promise> &promises, const QString &name, const LocalClock &clock)
{
    const QString &q = kQuote;
    QString prompt = name + QStringLiteral(" made these promises to ")
                     + (promises.isEmpty() ? QStringLiteral("the same person") : promises.first().to)
                     + QStringLiteral(", each shown with the messages around it. Which of them are one task said more "
                                      "than once — the same thing to do, in other words or later in the conversation? "
                                      "Two different things to do for the same person are two, even about the same "
                                      "subject.\nReply with one JSON object and nothing else: {")
                     + q + QStringLiteral("same") + q
                     + QStringLiteral(":[[1,3]]}, each list the numbers of one task, or {") + q + QStringLiteral("same")
                     + q + QStringLiteral(":[]} when every one is its own.\n");
    for (qsizetype i = 0; i < promises.size(); ++i) {
        const brief::Promise &p = promises[i];
        prompt += QStringLiteral("\nPromise ") + QString::number(i + 1) + QStringLiteral(": ") + p.clear.value_or(p.text);
        prompt += QStringLiteral("\nTheir words: «") + p.text + QStringLiteral("»\nSeen: ") + timeOf(p, clock)
                  + QStringLiteral("\n");
        if (!p.excerpt.isEmpty())
            prompt += QStringLiteral("The messages around them:\n«") + p.excerpt.left(1200) + QStringLiteral("»\n");
    }
    return prompt;
}

std::optional<QList<QList<int>>> parseTwins(const QString &answer, int count)
{
    const std::optional<QJsonObject> object = answerObject(answer);
    if (!object)
        return std::nullopt;
    const QJsonValue same = object->value(QStringLiteral("same"));
    if (!same.isArray())
        return std::nullopt;
    QList<QList<int>> lists;
    for (const QJsonValue &element : same.toArray()) {
        if (!element.isArray())
            continue;
        QList<int> numbers;
        for (const QJsonValue &value : element.toArray()) {
            double number = 0;
            if (value.isBool())
                number = value.toBool() ? 1 : 0;
            else if (value.isDouble())
                number = std::trunc(value.toDouble());
            else
                continue;
            // Checked as a double first: 1e300 or a non-finite value never becomes an int.
            if (!std::isfinite(number) || number < 1 || number > count)
                continue;
            const int n = int(number);
            if (!numbers.contains(n))
                numbers << n;
        }
        std::sort(numbers.begin(), numbers.end());
        if (numbers.size() >= 2)
            lists << numbers;
    }
    return lists;
}

} // namespace mivel::promises
