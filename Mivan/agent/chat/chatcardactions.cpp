#include "agent/chat/chatcardactions.h"

#include "agent/chat/cardtext.h"
#include "agent/chat/chat.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/planstate.h"
#include "app/undojournal.h"
#include "platform/desktopsound.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {

namespace {
template<class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template<class... F>
Overloaded(F...) -> Overloaded<F...>;

// Whether a done item of the chat's conversation holds `done` (a new conversation doesn't).
bool conversationHolds(const Chat &chat, const DoneState &done)
{
    for (const TurnPtr &turn : chat.turns())
        for (const ChatItem &item : turn->items())
            if (const auto *held = item.get<ChatItem::Kind::Done>(); held && held->get() == &done)
                return true;
    return false;
}
} // namespace

ChatCardActions::ChatCardActions(Chat &chat)
    : m_chat(chat)
{
}

void ChatCardActions::addCard(const Card &card, const TurnPtr &turn)
{
    using Kind = ChatItem::Kind;
    auto holds = [&turn](Kind kind) {
        const QList<ChatItem> &items = turn->items();
        return std::find_if(items.cbegin(), items.cend(), [kind](const ChatItem &i) { return i.kind() == kind; });
    };
    std::visit(
        Overloaded{
            [&](const Card::FileList &files) { turn->appendItem(ChatItem::make(std::make_shared<FileCardState>(files))); },
            [&](const Card::Done &done) {
                QSet<QString> removed;
                for (const QUrl &url : done.removed)
                    removed.insert(url.toLocalFile());
                QList<FileItem> leaving;
                std::shared_ptr<FileCardState> lastCard;
                if (!removed.isEmpty())
                    for (const TurnPtr &t : m_chat.turns())
                        for (const ChatItem &item : t->items())
                            if (auto p = item.get<Kind::Files>()) {
                                const QList<FileItem> moved = (*p)->moveToTrashed(removed);
                                if (!moved.isEmpty()) {
                                    leaving << moved;
                                    lastCard = *p;
                                }
                            }
                if (!leaving.isEmpty() && m_chat.flight())
                    m_chat.flight()(leaving);
                if (!done.removed.isEmpty() && m_chat.sound())
                    m_chat.sound()->play(sounds::trash);
                turn->appendItem(ChatItem::make(std::make_shared<DoneState>(done, lastCard)));
            },
            [&](const Card::Storage &value) { turn->appendItem(ChatItem::make(value)); },
            [&](const Card::ListCard &value) { turn->appendItem(ChatItem::make(value)); },
            [&](const Card::Plan &plan) {
                auto found = holds(Kind::Plan);
                if (found != turn->items().cend()) {
                    PlanState *state = found->planState();
                    state->setTitle(plan.title);
                    state->setSteps(plan.steps);
                } else {
                    turn->appendItem(ChatItem::make(std::make_shared<PlanState>(plan)));
                }
            },
            [&](const Card::NeedsWeb &value) {
                if (holds(Kind::NeedsWeb) == turn->items().cend())
                    turn->appendItem(ChatItem::make(value));
            },
            [&](const Card::Area &value) { turn->appendItem(ChatItem::make(value)); },
        },
        card.value);
}
std::shared_ptr<FileCardState> ChatCardActions::fileCardFor(const QObject *object) const
{
    for (const TurnPtr &turn : m_chat.turns())
        for (const ChatItem &item : turn->items())
            if (auto p = item.get<ChatItem::Kind::Files>(); p && p->get() == object)
                return *p;
    return nullptr;
}

std::shared_ptr<DoneState> ChatCardActions::doneStateFor(const QObject *object) const
{
    for (const TurnPtr &turn : m_chat.turns())
        for (const ChatItem &item : turn->items())
            if (auto p = item.get<ChatItem::Kind::Done>(); p && p->get() == object)
                return *p;
    return nullptr;
}

TurnPtr ChatCardActions::turnShowing(const FileCardState *card) const
{
    for (const TurnPtr &turn : m_chat.turns())
        for (const ChatItem &item : turn->items())
            if (item.fileCard() == card)
                return turn;
    return nullptr;
}

void ChatCardActions::trashFromCard(QObject *card, const QStringList &paths)
{
    std::shared_ptr<FileCardState> state = fileCardFor(card);
    if (!state)
        return;
    QList<FileItem> files;
    for (const FileItem &item : state->items())
        if (paths.isEmpty() || paths.contains(item.path()))
            files << item;
    trashFromCard(files, state);
}

void ChatCardActions::trashFromCard(const QList<FileItem> &files, const std::shared_ptr<FileCardState> &card)
{
    if (files.isEmpty() || !card || card->busy())
        return;
    card->setBusy(true);
    if (m_chat.flight())
        m_chat.flight()(files);
    if (m_chat.sound())
        m_chat.sound()->play(sounds::trash);
    QSet<QString> paths;
    for (const FileItem &file : files)
        paths.insert(file.path());
    card->moveToTrashed(paths);
    (void)trashTask(QPointer<Chat>(&m_chat), files, card);
}

QCoro::Task<void> ChatCardActions::trashTask(QPointer<Chat> chat, QList<FileItem> files, std::shared_ptr<FileCardState> card)
{
    QStringList paths;
    for (const FileItem &file : files)
        paths << file.path();

    // The undo and the journal belong to the root and outlive the chat; the move runs off the
    // main thread.
    ChatUndo *undo = &chat->ports().undo;
    UndoJournal *journal = &chat->journal();
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    QFuture<FileActions::TrashOutcome> moving = QtConcurrent::run([undo, paths, journal] { return undo->trash(paths, *journal); });
    const FileActions::TrashOutcome outcome = co_await moving;

    card->setBusy(false);
    QSet<QString> failedPaths;
    for (const auto &failed : std::as_const(outcome.failed))
        failedPaths.insert(failed.path);
    if (!failedPaths.isEmpty()) {
        QList<FileItem> items = card->items();
        for (const FileItem &file : std::as_const(files))
            if (failedPaths.contains(file.path()))
                items << file;
        QList<FileItem> trashed;
        for (const FileItem &file : card->trashed())
            if (!failedPaths.contains(file.path()))
                trashed << file;
        card->setItems(items);
        card->setTrashed(trashed);
    }

    if (!chat)
        co_return;
    const TurnPtr turn = chat->cards().turnShowing(card.get());
    if (!turn)
        co_return;

    if (!outcome.moved.isEmpty()) {
        qint64 total = 0;
        QStringList from;
        for (const auto &moved : std::as_const(outcome.moved)) {
            total += moved.bytes;
            from << moved.from;
        }
        const qsizetype count = outcome.moved.size();
        const Card::Done done{cardtext::byteCount(total) + QStringLiteral(" cleared"),
                              QStringLiteral("%1 %2 moved to Trash")
                                  .arg(count)
                                  .arg(count == 1 ? QStringLiteral("file") : QStringLiteral("files")),
                              outcome.undoID,
                              {}};
        auto state = std::make_shared<DoneState>(done, card);
        QList<FileItem> restored;
        for (const FileItem &file : std::as_const(files))
            if (!failedPaths.contains(file.path()))
                restored << file;
        state->setRestoredItems(restored);
        turn->appendItem(ChatItem::make(state));
        chat->addNote(QStringLiteral("moved %1 file(s) to the Trash from your card: %2")
                          .arg(count)
                          .arg(from.join(QStringLiteral(", "))));
    }
    if (!outcome.failed.isEmpty()) {
        const auto &first = outcome.failed.first();
        turn->appendItem(ChatItem::error(
            QStringLiteral("Couldn't move %1: %2.").arg(QFileInfo(first.path).fileName(), first.reason)));
    }
}

void ChatCardActions::putBack(QObject *done)
{
    putBack(doneStateFor(done));
}

void ChatCardActions::putBack(const std::shared_ptr<DoneState> &done)
{
    if (!done || !done->undoID() || done->undone() || m_puttingBack.contains(done.get()))
        return;
    m_puttingBack.insert(done.get());
    (void)putBackTask(QPointer<Chat>(&m_chat), done);
}

QCoro::Task<void> ChatCardActions::putBackTask(QPointer<Chat> chat, std::shared_ptr<DoneState> done)
{
    const QUuid id = *done->undoID();
    std::expected<int, QString> result = std::unexpected(QStringLiteral("Couldn't undo that change."));
    try {
        QCoro::Task<std::expected<int, QString>> undoing = chat->ports().undo.undo(id);
        result = co_await std::move(undoing);
    } catch (...) {
        result = std::unexpected(QStringLiteral("Couldn't undo that change."));
    }
    if (!chat)
        co_return;
    chat->cards().m_puttingBack.remove(done.get());
    if (!result) {
        done->setUndoMessage(result.error());
        co_return;
    }
    const int count = *result;
    done->setUndone(true);
    const std::optional<UndoJournal::Entry> entry = chat->journal().entry(id);
    done->setUndoMessage(entry && !entry->moves.isEmpty()
                             ? QStringLiteral("Put back %1 %2").arg(count).arg(count == 1 ? QStringLiteral("item")
                                                                                          : QStringLiteral("items"))
                             : QStringLiteral("Put back how it was"));

    if (const std::shared_ptr<FileCardState> card = done->card()) {
        const QList<FileItem> restore = done->restoredItems().isEmpty() ? card->trashed() : done->restoredItems();
        QSet<QString> paths;
        for (const FileItem &file : restore)
            paths.insert(file.path());
        QList<FileItem> trashed;
        for (const FileItem &file : card->trashed())
            if (!paths.contains(file.path()))
                trashed << file;
        QList<FileItem> items = card->items();
        for (const FileItem &file : restore)
            if (std::none_of(items.cbegin(), items.cend(), [&file](const FileItem &i) { return i.url == file.url; }))
                items << file;
        std::stable_sort(items.begin(), items.end(), [](const FileItem &a, const FileItem &b) { return a.bytes > b.bytes; });
        card->setTrashed(trashed);
        card->setItems(items);
    }
    chat->addNote(QStringLiteral("undid \u201c%1\u201d (%2 item(s) back in place)").arg(done->title()).arg(count));
    // The kept conversation says the change was undone, not what it did, once it is put back.
    if (chat->archives() && conversationHolds(*chat, *done))
        chat->archive();
}

void ChatCardActions::undoLatest()
{
    for (auto turn = m_chat.turns().crbegin(); turn != m_chat.turns().crend(); ++turn) {
        const QList<ChatItem> &items = (*turn)->items();
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            if (auto p = item->get<ChatItem::Kind::Done>(); p && (*p)->undoID() && !(*p)->undone()) {
                putBack(*p);
                return;
            }
    }
}

} // namespace mivel
