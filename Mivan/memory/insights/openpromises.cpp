#include "memory/insights/openpromises.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/timelimit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace mivel {
namespace {

ToolTraits promisesTraits()
{
    return {QStringLiteral("promises"),
            QStringLiteral("What the user said they'd do — \"I'll send it by Friday\" — in their mail, chats and "
                           "meeting notes over the last two weeks: only what they wrote themselves, with who it was to "
                           "and when it's due, shown as cards they can act on (open the conversation, remind, done). "
                           "Use for \"what did I promise?\", \"what do I owe people?\", \"what did I tell Rusa I'd "
                           "do?\"."),
            Risk::Safe, true};
}

QString areaName(PromiseFinding::Area area)
{
    switch (area) {
    case PromiseFinding::Area::Work:
        return QStringLiteral("work");
    case PromiseFinding::Area::Life:
        return QStringLiteral("life");
    case PromiseFinding::Area::Trip:
        return QStringLiteral("trip");
    }
    return QStringLiteral("work");
}

} // namespace

OpenPromises::OpenPromises(std::shared_ptr<PromiseSource> source, LocalClock clock, std::chrono::milliseconds findLimit)
    : MivanTool(promisesTraits())
    , m_source(std::move(source))
    , m_clock(std::move(clock))
    , m_findLimit(findLimit)
{
}

const QString &OpenPromises::foundNote()
{
    static const QString note = QStringLiteral(
        "Say each one as `promise` (already written clearly from the conversation), with who it's to and when it's "
        "due; add `reply` when the other person answered. Quote `their_words` only if asked. The sure ones are shown "
        "as cards; answer in one short line. Items in not_sure may not be the user's or may be done already — "
        "mention them only as a question (\"Did you also promise to …?\"), never as fact.");
    return note;
}

const QString &OpenPromises::nothingNote()
{
    static const QString note = QStringLiteral("No open promises found in the last two weeks.");
    return note;
}

QJsonObject OpenPromises::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("person"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                               {QStringLiteral("description"),
                                                QStringLiteral("Only promises to this person")}}}});
}

QJsonObject OpenPromises::entry(const PromiseFinding &promise) const
{
    return QJsonObject{
        {QStringLiteral("promise"), promise.clear.value_or(m_source->taskText(promise.text, promise.to))},
        {QStringLiteral("their_words"), promise.text},
        {QStringLiteral("to"), promise.to},
        {QStringLiteral("reply"), promise.reply.value_or(QString())},
        {QStringLiteral("area"), areaName(m_source->areaOf(promise))},
        {QStringLiteral("where"), promise.source},
        {QStringLiteral("said"), dateTimeText(promise.at, m_clock)},
        {QStringLiteral("due"), promise.due ? dateTimeText(*promise.due, m_clock) : QString()},
    };
}

Card OpenPromises::card(const PromiseFinding &promise)
{
    // The promises area's card draws the whole promise; without its value only the line.
    const QJsonObject payload = !promise.card.isEmpty() ? promise.card
                                                        : QJsonObject{{QStringLiteral("text"), promise.text},
                                                                      {QStringLiteral("source"), promise.source},
                                                                      {QStringLiteral("to"), promise.to}};
    QStringList detail;
    for (const QString &part : {promise.to, promise.source})
        if (!part.isEmpty())
            detail << part;
    return Card{Card::Area{QStringLiteral("promise"), payload,
                           {QStringLiteral("quote.opening"), promise.text, detail.join(QStringLiteral(" · "))}}};
}

QCoro::Task<std::expected<ToolReply, ToolError>> OpenPromises::run(ToolArguments arguments, ToolContext &context) const
{
    const QDateTime since = m_clock.current().addSecs(-kWindowSeconds);
    QCoro::Task<QList<PromiseFinding>> finding = m_source->find(since, kReadLimit);
    const std::optional<QList<PromiseFinding>> found = co_await withinTimeLimit(std::move(finding), m_findLimit);
    if (!found)
        co_return std::unexpected(ToolError{
            QStringLiteral("Looking through the conversations for promises took too long; nothing was found in time.")});

    const std::optional<QString> person = stringArg(QStringLiteral("person"), arguments);
    QList<PromiseFinding> sure;
    QList<PromiseFinding> notSure;
    for (const PromiseFinding &promise : *found) {
        if (person && !containsIgnoringCase(promise.to, *person) && !containsIgnoringCase(promise.source, *person))
            continue;
        if (promise.confidence == FindingConfidence::High)
            sure << promise;
        else if (promise.confidence == FindingConfidence::Medium)
            notSure << promise;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(kCards, sure.size()); ++i) {
        Card shown = card(sure[i]);
        co_await context.show(std::move(shown));
    }
    QJsonArray sureEntries;
    for (const PromiseFinding &promise : std::as_const(sure))
        sureEntries.append(entry(promise));
    QJsonArray notSureEntries;
    for (const PromiseFinding &promise : std::as_const(notSure))
        notSureEntries.append(entry(promise));
    const bool any = !sure.isEmpty() || !notSure.isEmpty();
    co_return jsonReply(QJsonObject{{QStringLiteral("promises"), sureEntries},
                                    {QStringLiteral("not_sure"), notSureEntries},
                                    {QStringLiteral("note"), any ? foundNote() : nothingNote()}});
}

} // namespace mivel
