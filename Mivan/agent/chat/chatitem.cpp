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

const Card::Area *ChatItem::areaCard() const
{
    return get<Kind::Area>();
}

QString ChatItem::cardKind() const
{
    if (const Card::Area *area = areaCard())
        return area->kind;
    return chatItemKindName(kind());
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
                // The form the list card's rows read (ListRow.qml).
                map.insert(QStringLiteral("icon"), QVariantMap{{QStringLiteral("kind"), QStringLiteral("symbol")},
                                                               {QStringLiteral("name"), icon.name},
                                                               {QStringLiteral("tint"), icon.tint}});
            } else if constexpr (std::is_same_v<T, Card::ListCard::Icon::App>) {
                map.insert(QStringLiteral("iconKind"), QStringLiteral("app"));
                map.insert(QStringLiteral("iconName"), icon.desktopId);
                map.insert(QStringLiteral("icon"), QVariantMap{{QStringLiteral("kind"), QStringLiteral("app")},
                                                               {QStringLiteral("desktopId"), icon.desktopId}});
            } else {
                map.insert(QStringLiteral("iconKind"), QStringLiteral("file"));
                map.insert(QStringLiteral("iconName"), icon.path);
                map.insert(QStringLiteral("icon"), QVariantMap{{QStringLiteral("kind"), QStringLiteral("file")},
                                                               {QStringLiteral("path"), icon.path}});
            }
        },
        row.icon.value);
    // The list card's row view reads the icon as one value: {kind, name, tint} for a symbol,
    // {kind, desktopId} for an app, {kind, path} for a file.
    const QString kind = map.value(QStringLiteral("iconKind")).toString();
    QVariantMap icon{{QStringLiteral("kind"), kind}};
    if (kind == QLatin1String("symbol")) {
        icon.insert(QStringLiteral("name"), map.value(QStringLiteral("iconName")));
        icon.insert(QStringLiteral("tint"), map.value(QStringLiteral("iconTint")));
    } else if (kind == QLatin1String("app")) {
        icon.insert(QStringLiteral("desktopId"), map.value(QStringLiteral("iconName")));
    } else {
        icon.insert(QStringLiteral("path"), map.value(QStringLiteral("iconName")));
    }
    map.insert(QStringLiteral("icon"), icon);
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
    QVariant operator()(const Card::NeedsWeb &c) const { return QVariantMap{{QStringLiteral("message"), c.message}}; }
    QVariant operator()(const Card::Area &c) const { return c.payload.toVariantMap(); }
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
    static const char *const names[] = {"text", "activity", "files",    "confirm", "done",     "storage",
                                        "list", "plan",     "needsWeb", "area",    "archived", "error"};
    const auto index = static_cast<size_t>(kind);
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QString();
}

} // namespace mivel
