#include "agent/panel/turnsummary.h"

namespace mivel {

std::optional<QString> TurnSummary::answerText(const Turn &turn)
{
    const QList<ChatItem> &items = turn.items();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (const TextBlock *block = it->textBlock())
            return block->text();
    return std::nullopt;
}

std::optional<QString> TurnSummary::spokenText(const Turn &turn)
{
    if (std::optional<QString> text = answerText(turn))
        return text;
    const QList<ChatItem> &items = turn.items();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (const DoneState *done = it->doneState())
            return done->title() + QStringLiteral(". ") + done->detail() + QLatin1Char('.');
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (std::optional<QString> message = it->errorMessage())
            return message;
    return std::nullopt;
}

QList<std::shared_ptr<DoneState>> TurnSummary::openChanges(const Turn &turn)
{
    QList<std::shared_ptr<DoneState>> open;
    for (const ChatItem &item : turn.items())
        if (const auto *done = item.get<ChatItem::Kind::Done>(); done && (*done)->undoID() && !(*done)->undone())
            open << *done;
    return open;
}

bool TurnSummary::toolAtWork(const Turn &turn)
{
    const QList<ChatItem> &items = turn.items();
    return std::any_of(items.cbegin(), items.cend(), [](const ChatItem &item) {
        const Activity *activity = item.activityState();
        return activity && !activity->finished();
    });
}

bool TurnSummary::thinking(const Turn &turn)
{
    return turn.running() && !toolAtWork(turn);
}

bool TurnSummary::selectionRow(const Chat &chat, const Turn &turn)
{
    if (!chat.selection() || turn.running() || chat.turns().isEmpty() || chat.turns().last().get() != &turn)
        return false;
    const std::optional<QString> text = answerText(turn);
    return text && !text->isEmpty();
}

bool TurnSummary::undoAll(const Turn &turn)
{
    return !turn.running() && openChanges(turn).size() >= 2;
}

bool TurnSummary::answerActions(const Turn &turn)
{
    const std::optional<QString> text = answerText(turn);
    return !turn.running() && text && !text->isEmpty();
}

} // namespace mivel
