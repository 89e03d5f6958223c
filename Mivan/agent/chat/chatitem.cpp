#include "agent/chat/chatitem.h"

#include <utility>

namespace mivel {

ChatItem ChatItem::make(Payload payload)
{
    return ChatItem{QUuid::createUuid(), std::move(payload)};
}

ChatItem ChatItem::text(const QString &text)
{
    return make(std::make_shared<TextBlock>(text));
}

ChatItem ChatItem::activity(const QString &toolID, const QString &tool)
{
    return make(std::make_shared<mivel::Activity>(toolID, tool));
}

ChatItem ChatItem::confirm(const ConfirmRequest &request)
{
    return make(std::make_shared<ConfirmState>(request));
}

ChatItem ChatItem::archived(const QString &symbol, const QString &title, const QString &detail)
{
    return make(Archived{symbol, title, detail});
}

ChatItem ChatItem::error(const QString &message)
{
    return make(Error{message});
}

TextBlock *ChatItem::textBlock() const
{
    auto p = get<Kind::Text>();
    return p ? p->get() : nullptr;
}

Activity *ChatItem::activityState() const
{
    auto p = get<Kind::Activity>();
    return p ? p->get() : nullptr;
}

FileCardState *ChatItem::fileCard() const
{
    auto p = get<Kind::Files>();
    return p ? p->get() : nullptr;
}

ConfirmState *ChatItem::confirmState() const
{
    auto p = get<Kind::Confirm>();
    return p ? p->get() : nullptr;
}

DoneState *ChatItem::doneState() const
{
    auto p = get<Kind::Done>();
    return p ? p->get() : nullptr;
}

PlanState *ChatItem::planState() const
{
    auto p = get<Kind::Plan>();
    return p ? p->get() : nullptr;
}

std::optional<QString> ChatItem::errorMessage() const
{
    if (auto p = get<Kind::Error>())
        return p->message;
    return std::nullopt;
}

QObject *ChatItem::stateObject() const
{
    switch (kind()) {
    case Kind::Text:
        return textBlock();
    case Kind::Activity:
        return activityState();
    case Kind::Files:
        return fileCard();
    case Kind::Confirm:
        return confirmState();
    case Kind::Done:
        return doneState();
    case Kind::Plan:
        return planState();
    default:
        return nullptr;
    }
}

namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariantMap listRow(const Card::ListCard::Row &row)
{
    QVariantMap map{{QStringLiteral("id"), row.id.toString(QUuid::WithoutBraces)},
                    {QStringLiteral("title"), row.title},
                    {QStringLiteral("subtitle"), row.subtitle},
                    {QStringLiteral("trailing"), row.trailing},
                    {QStringLiteral("open"), optionalText(row.open)}};
    std::visit(
        [&map](const auto &icon) {
            using T = std::decay_t<decltype(icon)>;
            if constexpr (std::is_same_v<T, Card::ListCard::Icon::Symbol>) {
                map.insert(QStringLiteral("iconKind"), QStringLiteral("symbol"));
                map.insert(QStringLiteral("iconName"), icon.name);
                map.insert(QStringLiteral("iconTint"), icon.tint);
            } else if constexpr (std::is_same_v<T, Card::ListCard::Icon::App>) {
                map.insert(QStringLiteral("iconKind"), QStringLiteral("app"));
                map.insert(QStringLiteral("iconName"), icon.desktopId);
            } else {
                map.insert(QStringLiteral("iconKind"), QStringLiteral("file"));
                map.insert(QStringLiteral("iconName"), icon.path);
            }
        },
        row.icon.value);
    return map;
}

struct ViewValue {
    QVariant operator()(const std::shared_ptr<TextBlock> &s) const { return QVariant::fromValue<QObject *>(s.get()); }
    QVariant operator()(const std::shared_ptr<Activity> &s) const { return QVariant::fromValue<QObject *>(s.get()); }
    QVariant operator()(const std::shared_ptr<FileCardState> &s) const
    {
        return QVariant::fromValue<QObject *>(s.get());
    }
    QVariant operator()(const std::shared_ptr<ConfirmState> &s) const
    {
        return QVariant::fromValue<QObject *>(s.get());
    }
    QVariant operator()(const std::shared_ptr<DoneState> &s) const { return QVariant::fromValue<QObject *>(s.get()); }
    QVariant operator()(const std::shared_ptr<PlanState> &s) const { return QVariant::fromValue<QObject *>(s.get()); }
    QVariant operator()(const Card::Storage &c) const
    {
        return QVariantMap{{QStringLiteral("volume"), c.volume},
                           {QStringLiteral("total"), c.total},
                           {QStringLiteral("available"), c.available}};
    }
    QVariant operator()(const Card::MemoryHits &c) const
    {
        QVariantList hits;
        for (const auto &hit : c.hits)
            hits << QVariantMap{{QStringLiteral("app"), hit.app},
                                {QStringLiteral("title"), hit.title},
                                {QStringLiteral("bundleID"), hit.desktopId},
                                {QStringLiteral("document"), optionalText(hit.document)},
                                {QStringLiteral("url"), optionalText(hit.url)},
                                {QStringLiteral("sessionID"), hit.sessionID ? QVariant(*hit.sessionID) : QVariant()},
                                {QStringLiteral("kind"), hit.kind},
                                {QStringLiteral("at"), hit.at},
                                {QStringLiteral("snippet"), hit.snippet}};
        return QVariantMap{{QStringLiteral("query"), c.query}, {QStringLiteral("hits"), hits}};
    }
    QVariant operator()(const Card::Timeline &c) const
    {
        QVariantList blocks;
        for (const auto &block : c.blocks)
            blocks << QVariantMap{{QStringLiteral("id"), block.id()},
                                  {QStringLiteral("app"), block.app},
                                  {QStringLiteral("bundleID"), block.desktopId},
                                  {QStringLiteral("title"), block.title},
                                  {QStringLiteral("document"), optionalText(block.document)},
                                  {QStringLiteral("url"), optionalText(block.url)},
                                  {QStringLiteral("start"), block.start},
                                  {QStringLiteral("end"), block.end},
                                  {QStringLiteral("active"), block.active}};
        return QVariantMap{{QStringLiteral("title"), c.title},
                           {QStringLiteral("subtitle"), c.subtitle},
                           {QStringLiteral("blocks"), blocks}};
    }
    QVariant operator()(const Card::ListCard &c) const
    {
        QVariantList rows;
        for (const auto &row : c.rows)
            rows << listRow(row);
        return QVariantMap{{QStringLiteral("title"), c.title},
                           {QStringLiteral("subtitle"), c.subtitle},
                           {QStringLiteral("symbol"), c.symbol},
                           {QStringLiteral("rows"), rows}};
    }
    QVariant operator()(const Card::Brief &c) const
    {
        return QVariantMap{{QStringLiteral("greeting"), c.greeting},
                           {QStringLiteral("date"), c.date},
                           {QStringLiteral("summary"), c.summary()}};
    }
    QVariant operator()(const Meal &c) const
    {
        QVariantList items;
        for (const auto &item : c.items)
            items << QVariantMap{{QStringLiteral("name"), item.name}, {QStringLiteral("calories"), item.calories}};
        return QVariantMap{{QStringLiteral("title"), c.title}, {QStringLiteral("items"), items}};
    }
    QVariant operator()(const Card::Brief::Promise &c) const
    {
        return QVariantMap{
            {QStringLiteral("text"), c.text}, {QStringLiteral("source"), c.source}, {QStringLiteral("to"), c.to}};
    }
    QVariant operator()(const Trip &c) const
    {
        return QVariantMap{{QStringLiteral("title"), c.title()},
                           {QStringLiteral("number"), c.number},
                           {QStringLiteral("departs"), c.departs}};
    }
    QVariant operator()(const Card::NeedsWeb &c) const { return QVariantMap{{QStringLiteral("message"), c.message}}; }
    QVariant operator()(const ChatItem::Archived &c) const
    {
        return QVariantMap{{QStringLiteral("symbol"), c.symbol},
                           {QStringLiteral("title"), c.title},
                           {QStringLiteral("detail"), c.detail}};
    }
    QVariant operator()(const ChatItem::Error &c) const { return QVariantMap{{QStringLiteral("message"), c.message}}; }
};

} // namespace

QVariant ChatItem::viewValue() const
{
    return std::visit(ViewValue{}, payload);
}

QString chatItemKindName(ChatItem::Kind kind)
{
    static const char *const names[] = {"text",     "activity", "files",   "confirm",  "done",     "storage",
                                        "memoryHits", "timeline", "list",    "plan",     "brief",    "meal",
                                        "promise",  "trip",     "needsWeb", "archived", "error"};
    const auto index = static_cast<size_t>(kind);
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QString();
}

} // namespace mivel
