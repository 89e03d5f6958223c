#include "mcp/facttools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/jsontext.h"
#include "app/relativedate.h"

#include <QJsonArray>

#include <utility>

namespace mivel {
namespace {

ToolTraits traitsOf(const char *name)
{
    // The catalogue holds the texts of all three; a name it lacks is a build mistake.
    auto traits = ToolCatalogue::traits(QLatin1String(name));
    Q_ASSERT(traits);
    return traits.value_or(ToolTraits{QLatin1String(name), QString(), Risk::Safe, false});
}

QJsonObject oneStringSchema(const char *key, const std::optional<QString> &description)
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")}};
    if (description)
        property.insert(QStringLiteral("description"), *description);
    return MivanTool::objectSchema(QJsonObject{{QLatin1String(key), property}}, {QLatin1String(key)});
}

std::expected<QString, ToolError> wordsArgument(const ToolArguments &arguments)
{
    const auto words = stringArg(QStringLiteral("matching"), arguments);
    if (!words)
        return std::unexpected(ToolError{QStringLiteral("Forget what?")});
    return *words;
}

} // namespace

// ---- remember -----------------------------------------------------------------------------

RememberFact::RememberFact(Facts &facts, Asks asks)
    : MivanTool(traitsOf("remember"))
    , m_facts(facts)
    , m_asks(asks)
{
}

QJsonObject RememberFact::schema() const
{
    return oneStringSchema("fact", QStringLiteral("One short sentence in the third person, e.g. \"Pelu's projects live in ~/Desktop.\""));
}

std::expected<QString, ToolError> RememberFact::factArgument(const ToolArguments &arguments)
{
    const auto fact = stringArg(QStringLiteral("fact"), arguments);
    if (!fact)
        return std::unexpected(ToolError{QStringLiteral("Nothing to remember.")});
    // Every fact goes into every prompt: a page of text is no fact.
    if (fact->size() > Facts::kMaxLength)
        return std::unexpected(ToolError{QStringLiteral("That's too long to remember: keep a fact to one short "
                                                        "sentence (at most %1 characters).")
                                             .arg(Facts::kMaxLength)});
    return *fact;
}

ConfirmRequest RememberFact::outsideRequest(const QString &origin, const QString &fact)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Remember this for good?");
    request.detail = origin + QStringLiteral(" wants Mivel to keep it in every conversation.");
    request.items = {fact};
    request.confirmLabel = QStringLiteral("Remember");
    return request;
}

std::expected<std::optional<ConfirmRequest>, ToolError> RememberFact::confirmation(const ToolArguments &arguments) const
{
    // The outside form asks in run, where it knows the app's name; a bad fact fails here, before
    // anyone is asked.
    if (m_asks == Asks::First)
        if (auto fact = factArgument(arguments); !fact)
            return std::unexpected(fact.error());
    return std::nullopt;
}

QCoro::Task<std::expected<ToolReply, ToolError>> RememberFact::run(ToolArguments arguments, ToolContext &context) const
{
    const auto fact = factArgument(arguments);
    if (!fact)
        co_return std::unexpected(fact.error());
    if (m_asks == Asks::First) {
        const ConfirmRequest request = outsideRequest(context.origin(), *fact);
        if (!co_await context.confirm(request))
            co_return ToolReply{ToolRegistry::declinedReply(request.title), true};
    }
    const Fact remembered{QUuid::createUuid(), *fact, QDateTime::currentDateTimeUtc()};
    const std::expected<void, QString> saved = m_facts.locked([&remembered](Facts::Held &held) {
        QList<Fact> list = held.load();
        Facts::add(remembered, list);
        return held.save(list);
    });
    if (!saved)
        co_return std::unexpected(ToolError{QStringLiteral("Nothing was remembered: %1").arg(saved.error())});
    // Values are named before they are awaited: g++ 12 mishandles temporaries in co_await.
    Card done{Card::Done{QStringLiteral("Remembered"), *fact, std::nullopt, {}}};
    co_await context.show(std::move(done));
    const QJsonObject result{{QStringLiteral("remembered"), *fact}};
    co_return jsonReply(result);
}

ToolPtr RememberFact::askingFirst() const
{
    return std::make_shared<RememberFact>(m_facts, Asks::First);
}

// ---- forget_fact --------------------------------------------------------------------------

ForgetFact::ForgetFact(Facts &facts)
    : MivanTool(traitsOf("forget_fact"))
    , m_facts(facts)
{
}

QJsonObject ForgetFact::schema() const
{
    return oneStringSchema("matching", std::nullopt);
}

std::expected<std::optional<ConfirmRequest>, ToolError> ForgetFact::confirmation(const ToolArguments &arguments) const
{
    const auto words = wordsArgument(arguments);
    if (!words)
        return std::unexpected(words.error());
    const QList<Fact> found = m_facts.matching(*words);
    if (found.isEmpty())
        return std::unexpected(ToolError{QString::fromUtf8("No remembered fact contains \u201c%1\u201d. Saved: %2")
                                             .arg(*words, Facts::texts(m_facts.all()).join(QStringLiteral(" | ")))});
    ConfirmRequest request;
    request.title = found.size() == 1 ? QStringLiteral("Forget this?")
                                      : QStringLiteral("Forget these %1 facts?").arg(found.size());
    request.detail = QStringLiteral("You can undo this");
    request.items = Facts::texts(found);
    request.confirmLabel = QStringLiteral("Forget");
    request.destructive = true;
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ForgetFact::run(ToolArguments arguments, ToolContext &context) const
{
    const auto words = wordsArgument(arguments);
    if (!words)
        co_return std::unexpected(words.error());
    // Exactly what the user saw and approved goes, never what happens to match by now.
    const std::optional<ConfirmRequest> approved = context.approvedRequest();
    if (!approved)
        co_return std::unexpected(ToolError{QStringLiteral("Nothing was confirmed, so nothing was forgotten.")});
    const QStringList confirmed = approved->items;
    const auto removal = m_facts.locked([&confirmed](Facts::Held &held) -> std::expected<QList<Fact>, QString> {
        QList<Fact> list = held.load();
        QList<Fact> gone = Facts::removeTexts(confirmed, list);
        if (gone.isEmpty())
            return gone;
        if (auto saved = held.save(list); !saved)
            return std::unexpected(saved.error());
        return gone;
    });
    if (!removal)
        co_return std::unexpected(ToolError{QStringLiteral("Nothing was forgotten: %1").arg(removal.error())});
    const QList<Fact> &removed = *removal;
    if (!removed.isEmpty()) {
        const QString title = removed.size() == 1 ? QString::fromUtf8("Forgot \u201c%1\u201d").arg(removed.first().text)
                                                  : QStringLiteral("Forgot %1 facts").arg(removed.size());
        const QUuid undo = context.journal().recordFacts(title, removed);
        context.madeUndoEntry(undo);
        Card done{Card::Done{title, QStringLiteral("Mivel remembers"), undo, {}}};
        co_await context.show(std::move(done));
    }
    const QJsonObject result{{QStringLiteral("forgotten"), int(removed.size())},
                             {QStringLiteral("left"), QJsonArray::fromStringList(Facts::texts(m_facts.all()))}};
    co_return jsonReply(result);
}

// ---- list_facts ---------------------------------------------------------------------------

ListFacts::ListFacts(Facts &facts)
    : MivanTool(traitsOf("list_facts"))
    , m_facts(facts)
{
}

Card ListFacts::card(const QList<Fact> &facts, const QDateTime &now)
{
    Card::ListCard list;
    list.title = facts.isEmpty() ? QStringLiteral("Nothing remembered yet") : QStringLiteral("Mivel remembers");
    list.subtitle = QString::number(facts.size()) + QStringLiteral(" facts");
    list.symbol = QStringLiteral("brain.head.profile");
    for (const Fact &fact : facts) {
        Card::ListCard::Row row;
        row.title = fact.text;
        row.subtitle = relativeDateText(fact.created, now).value_or(QString());
        row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("bookmark.fill"), QStringLiteral("#8B5CF6")}};
        list.rows << row;
    }
    return Card{list};
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListFacts::run(ToolArguments, ToolContext &context) const
{
    const QList<Fact> facts = m_facts.all();
    // Where the card would be shown nowhere (an outside app's call) it isn't made: its dates cost
    // more than the rest of the call.
    if (context.showsCards()) {
        Card list = card(facts, QDateTime::currentDateTime());
        co_await context.show(std::move(list));
    }
    // {"facts":[...]} as jsonText writes it, without building a JSON object first: an outside
    // app's list_facts costs about as much as an echo.
    const QStringList texts = Facts::texts(facts);
    qsizetype room = 16;
    for (const QString &fact : texts)
        room += fact.size() + fact.size() / 8 + 4;
    QByteArray text;
    text.reserve(room); // written once, without growing on the way
    text += "{\"facts\":[";
    bool first = true;
    for (const QString &fact : texts) {
        if (!std::exchange(first, false))
            text += ',';
        appendJsonString(text, fact);
    }
    text += "]}";
    co_return ToolReply{QString::fromUtf8(text), false};
}

QList<ToolPtr> factTools(Facts &facts)
{
    return {std::make_shared<RememberFact>(facts), std::make_shared<ForgetFact>(facts), std::make_shared<ListFacts>(facts)};
}

} // namespace mivel
