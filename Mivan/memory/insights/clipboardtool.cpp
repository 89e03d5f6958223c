#include "memory/insights/clipboardtool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/relativedaytime.h"
#include "memory/memoryfilters.h"
#include "memory/memorystore.h"
#include "memory/searchquery.h"
#include "memory/textfold.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

namespace mivel {
namespace {

ToolTraits clipboardTraits()
{
    return {QStringLiteral("clipboard"),
            QStringLiteral("The clipboard: \"get\" what's copied now, \"history\" of recent copies (from memory, "
                           "searchable), or \"set\" to copy text for the user (e.g. after cleaning up, translating or "
                           "turning copied text into a table)."),
            Risk::Safe, false};
}

const QString kAction = QStringLiteral("action");
const QString kText = QStringLiteral("text");

ToolError nothingToCopy()
{
    return {QStringLiteral("Nothing to copy.")};
}

} // namespace

ClipboardTool::ClipboardTool(MemoryStore *store, std::shared_ptr<Clipboard> clipboard, LocalClock clock)
    : MivanTool(clipboardTraits())
    , m_store(store)
    , m_clipboard(std::move(clipboard))
    , m_clock(std::move(clock))
{
}

const QString &ClipboardTool::secretNote()
{
    static const QString note = QStringLiteral(
        "What's copied is a password or key (or marked secret by a password manager), so Mivel doesn't read it.");
    return note;
}

QJsonObject ClipboardTool::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema(
        QJsonObject{
            {kAction, QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("enum"), QJsonArray{QStringLiteral("get"), QStringLiteral("history"),
                                                                      QStringLiteral("set")}}}},
            {kText, text},
            {QStringLiteral("matching"), text},
        },
        {kAction});
}

std::expected<std::optional<ConfirmRequest>, ToolError> ClipboardTool::confirmation(const ToolArguments &arguments) const
{
    if (stringArg(kAction, arguments) != QStringLiteral("set"))
        return std::nullopt;
    const std::optional<QString> text = stringArg(kText, arguments);
    if (!text)
        return std::unexpected(nothingToCopy());
    ConfirmRequest request;
    request.title = QStringLiteral("Copy this to your clipboard?");
    request.detail = QStringLiteral("It replaces what's copied now.");
    for (const QString &line : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (request.items.size() == 4)
            break;
        request.items << firstGraphemes(line, 120);
    }
    request.confirmLabel = QStringLiteral("Copy");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ClipboardTool::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> action = stringArg(kAction, arguments);
    std::expected<ToolReply, ToolError> result;
    if (action == QStringLiteral("set"))
        result = co_await copy(std::move(arguments), context);
    else if (action == QStringLiteral("history"))
        result = co_await history(std::move(arguments), context);
    else
        result = co_await get();
    co_return result;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ClipboardTool::copy(ToolArguments arguments,
                                                                     ToolContext &context) const
{
    const std::optional<QString> text = stringArg(kText, arguments);
    if (!text)
        co_return std::unexpected(nothingToCopy());
    co_await m_clipboard->write(*text);
    // What the desktop now holds, not what was asked: a clipboard that refused the text (no
    // clipboard, a compositor that ignores window-less apps) must not be reported as copied.
    const Clipboard::Content now = co_await m_clipboard->read();
    if (now.text != *text)
        co_return std::unexpected(ToolError{
            QStringLiteral("The desktop didn't take the text, so nothing was copied to the clipboard.")});
    Card done{Card::Done{QStringLiteral("Copied"), firstGraphemes(*text, 80), std::nullopt, {}}};
    co_await context.show(std::move(done));
    co_return jsonReply(QJsonObject{{QStringLiteral("copied"), qint64(textfold::graphemeCount(*now.text))}});
}

Card::ListCard::Row ClipboardTool::copyRow(const MemoryHit &hit, const LocalClock &clock)
{
    Card::ListCard::Row row;
    row.title = firstGraphemes(unmarkedSnippet(hit.snippet), 120);
    row.subtitle = hit.app + QStringLiteral(" · ") + relativeDayTime(hit.at, clock.current(), clock.locale, clock.zone, clock.hourCycle());
    row.icon = {Card::ListCard::Icon::App{hit.desktopId}};
    return row;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ClipboardTool::history(ToolArguments arguments,
                                                                        ToolContext &context) const
{
    if (!m_store)
        co_return std::unexpected(ToolError{QStringLiteral("Memory is off.")});
    QList<MemoryHit> hits;
    if (const std::optional<QString> matching = stringArg(QStringLiteral("matching"), arguments)) {
        const SearchQuery query = SearchQuery::parse(*matching);
        if (!query.isEmpty()) {
            MemoryFilter filter;
            filter.kinds = QList<MemoryKind>{MemoryKind::Clip};
            const QDateTime now = m_clock.current();
            QFuture<MemoryResult<QList<MemoryHit>>> search = m_store->run([query, filter, now](MemoryDatabase &db) {
                return db.runSearch(query, filter, kHistoryLimit, now);
            });
            const MemoryResult<QList<MemoryHit>> found = co_await search;
            if (!found)
                co_return std::unexpected(ToolError{found.error().message});
            hits = *found;
        }
    } else {
        QFuture<MemoryResult<QList<MemoryHit>>> recent = m_store->recentClips(kHistoryLimit);
        const MemoryResult<QList<MemoryHit>> found = co_await recent;
        if (!found)
            co_return std::unexpected(ToolError{found.error().message});
        hits = *found;
    }

    Card::ListCard card;
    card.title = QStringLiteral("Recent copies");
    card.subtitle = QString::number(hits.size());
    card.symbol = QStringLiteral("doc.on.clipboard");
    QJsonArray copies;
    for (const MemoryHit &hit : std::as_const(hits)) {
        card.rows << copyRow(hit, m_clock);
        copies.append(QJsonObject{{QStringLiteral("text"), hit.snippet},
                                  {QStringLiteral("app"), hit.app},
                                  {QStringLiteral("when"), dateTimeText(hit.at, m_clock)}});
    }
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));
    co_return jsonReply(QJsonObject{{QStringLiteral("copies"), copies}});
}

ClipboardTool::Reading ClipboardTool::reading(const Clipboard::Content &content)
{
    if (!content.text || content.text->isEmpty())
        return {};
    if (hasConcealedType(content.formats))
        return {QString(), true};
    const QString masked = redactSecrets(*content.text);
    if (masked == *content.text)
        return {firstGraphemes(*content.text, kLongestRead), false};
    if (isMostlySecret(*content.text))
        return {QString(), true};
    return {firstGraphemes(masked, kLongestRead), false};
}

QCoro::Task<std::expected<ToolReply, ToolError>> ClipboardTool::get() const
{
    const Clipboard::Content content = co_await m_clipboard->read();
    const Reading read = reading(content);
    QJsonObject answer{{QStringLiteral("clipboard"), read.text}};
    if (read.withheld)
        answer.insert(QStringLiteral("note"), secretNote());
    co_return jsonReply(answer);
}

} // namespace mivel
