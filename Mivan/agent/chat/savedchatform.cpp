#include "agent/chat/savedchatform.h"
#include "app/relativedate.h"

#include "agent/chat/cardtext.h"

#include <QStringList>

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace mivel {

namespace {

using Item = SavedChat::SavedItem;

Item note(const QString &symbol, const QString &title, const QString &detail)
{
    return Item{Item::Note{symbol, title, detail}};
}

QString confirmDetail(const ConfirmState &state)
{
    const std::optional<bool> answer = state.answer();
    if (!answer)
        return QStringLiteral("not answered");
    if (!*answer)
        return QStringLiteral("declined");
    return state.isAuto() ? QStringLiteral("done on Autopilot") : QStringLiteral("approved");
}

QString planDetail(const PlanState &plan)
{
    qsizetype done = 0;
    for (const Card::Plan::Step &step : plan.steps())
        if (step.status == Card::Plan::Status::Done)
            ++done;
    return QStringLiteral("%1/%2 steps done").arg(done).arg(plan.steps().size());
}

icu::Locale icuLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US");
    return icu::Locale(locale.name().toLatin1().constData());
}

} // namespace

QString abbreviatedDate(const QDateTime &when, WithTime withTime, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    const icu::Locale place = icuLocale(locale);
    std::unique_ptr<icu::DateFormat> format(
        withTime == WithTime::Yes
            ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, place)
            : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, place));
    if (!format)
        return withTime == WithTime::Yes ? shortDateMinutesTime(when.toLocalTime(), locale)
                                         : locale.toString(when.toLocalTime().date(), QLocale::ShortFormat);
    icu::UnicodeString text;
    format->format(UDate(when.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::optional<SavedChat::SavedItem> savedItem(const ChatItem &item, const QLocale &locale)
{
    using Kind = ChatItem::Kind;
    switch (item.kind()) {
    case Kind::Text:
        return Item{Item::Text{item.textBlock()->text()}};
    case Kind::Activity:
        return std::nullopt;
    case Kind::Files: {
        const FileCardState *card = item.fileCard();
        return note(QStringLiteral("doc.on.doc"), card->title(), card->subtitle());
    }
    case Kind::Confirm: {
        const ConfirmState *state = item.confirmState();
        return note(QStringLiteral("checkmark.shield"), state->request().title, confirmDetail(*state));
    }
    case Kind::Done: {
        const DoneState *state = item.doneState();
        return note(QStringLiteral("checkmark.circle"), state->title(),
                    state->undone() ? QStringLiteral("undone") : state->detail());
    }
    case Kind::Storage: {
        const Card::Storage &storage = *item.get<Kind::Storage>();
        return note(QStringLiteral("internaldrive"), storage.volume,
                    cardtext::storageFreeText(storage.total, storage.available, locale));
    }
    case Kind::List: {
        const Card::ListCard &list = *item.get<Kind::List>();
        return note(list.symbol, list.title, list.subtitle);
    }
    case Kind::Plan: {
        const PlanState *plan = item.planState();
        return note(QStringLiteral("list.bullet.clipboard"), plan->title(), planDetail(*plan));
    }
    case Kind::NeedsWeb:
        return note(QStringLiteral("globe"), QStringLiteral("Needed the web"), item.get<Kind::NeedsWeb>()->message);
    case Kind::Area: {
        const Card::Note &kept = item.areaCard()->note;
        return note(kept.symbol, kept.title, kept.detail);
    }
    case Kind::Archived: {
        const ChatItem::Archived &archived = *item.get<Kind::Archived>();
        return note(archived.symbol, archived.title, archived.detail);
    }
    case Kind::Error:
        return Item{Item::Error{item.get<Kind::Error>()->message}};
    }
    return std::nullopt;
}

SavedChat::SavedTurn savedTurn(const Turn &turn, const QLocale &locale)
{
    SavedChat::SavedTurn saved{turn.prompt(), {}, turn.model()};
    for (const ChatItem &item : turn.items())
        if (std::optional<Item> kept = savedItem(item, locale))
            saved.items.append(std::move(*kept));
    return saved;
}

SavedChat savedChat(const ChatIdentity &chat, const QList<TurnPtr> &turns, const QDateTime &now, const QLocale &locale)
{
    SavedChat saved;
    saved.id = chat.chatID;
    // The first request, whole: later turns and the user's own titles (in the library) don't change it.
    saved.title = turns.isEmpty() ? QStringLiteral("Chat") : turns.first()->prompt();
    saved.created = chat.created;
    saved.updated = now;
    saved.session = chat.session;
    for (const TurnPtr &turn : turns)
        saved.turns.append(savedTurn(*turn, locale));
    saved.engine = chat.session ? chat.sessionEngine : std::nullopt;
    return saved;
}

ChatItem restoredItem(const SavedChat::SavedItem &item)
{
    if (const auto *text = std::get_if<Item::Text>(&item.value))
        return ChatItem::text(text->text);
    if (const auto *error = std::get_if<Item::Error>(&item.value))
        return ChatItem::error(error->message);
    const Item::Note &saved = std::get<Item::Note>(item.value);
    return ChatItem::archived(saved.symbol, saved.title, saved.detail);
}

TurnPtr restoredTurn(const SavedChat::SavedTurn &saved)
{
    auto turn = std::make_shared<Turn>(saved.prompt);
    QList<ChatItem> items;
    items.reserve(saved.items.size());
    for (const Item &item : saved.items)
        items.append(restoredItem(item));
    turn->setItems(items);
    turn->setModel(saved.model);
    turn->setRunning(false);
    turn->setVoice(false);
    return turn;
}

QList<TurnPtr> restoredTurns(const SavedChat &chat)
{
    QList<TurnPtr> turns;
    turns.reserve(chat.turns.size());
    for (const SavedChat::SavedTurn &turn : chat.turns)
        turns.append(restoredTurn(turn));
    return turns;
}

std::optional<QString> restoredSessionEngine(const SavedChat &chat, const std::function<QString()> &selectedEngineID)
{
    if (!chat.session)
        return std::nullopt;
    if (chat.engine)
        return chat.engine;
    if (selectedEngineID)
        return selectedEngineID();
    return std::nullopt;
}

} // namespace mivel
