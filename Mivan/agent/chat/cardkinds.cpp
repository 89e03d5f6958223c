#include "agent/chat/cardkinds.h"

#include "agent/chat/savedchatform.h"

#include <QHash>

namespace mivel::cardkinds {

namespace {

QHash<QString, CardKind> &registry()
{
    // Never destroyed: engines (and views reading it) may go after static destruction.
    static auto *entries = new QHash<QString, CardKind>;
    return *entries;
}

QVariantMap row(const QString &symbol, const QString &title, const QString &detail)
{
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("title"), title}, {QStringLiteral("detail"), detail}};
}

} // namespace

void add(const QString &kind, CardKind entry)
{
    registry().insert(kind, std::move(entry));
}

bool remove(const QString &kind)
{
    return registry().remove(kind) > 0;
}

std::optional<CardKind> find(const QString &kind)
{
    const auto found = registry().constFind(kind);
    if (found == registry().cend())
        return std::nullopt;
    return *found;
}

QList<QString> kinds()
{
    return registry().keys();
}

bool isAreaKind(ChatItem::Kind kind)
{
    return kind == ChatItem::Kind::Area;
}

bool hasView(const ChatItem &item)
{
    if (!isAreaKind(item.kind()))
        return true;
    const std::optional<CardKind> entry = find(item.cardKind());
    return entry && !entry->view.isEmpty();
}

QVariantMap summary(const ChatItem &item)
{
    if (isAreaKind(item.kind())) {
        const std::optional<CardKind> entry = find(item.cardKind());
        if (entry && entry->summary)
            if (QVariantMap own = entry->summary(item.viewValue()); !own.isEmpty())
                return own;
    }
    const std::optional<SavedChat::SavedItem> saved = savedItem(item);
    if (!saved)
        return row({}, {}, {});
    if (const auto *note = std::get_if<SavedChat::SavedItem::Note>(&saved->value))
        return row(note->symbol, note->title, note->detail);
    if (const auto *error = std::get_if<SavedChat::SavedItem::Error>(&saved->value))
        return row(QStringLiteral("exclamationmark.triangle"), error->message, {});
    const auto &text = std::get<SavedChat::SavedItem::Text>(saved->value);
    return row({}, text.text, {});
}

} // namespace mivel::cardkinds
