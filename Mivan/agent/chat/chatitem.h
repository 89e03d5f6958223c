#pragma once

// Turns and the items of their answers. A Turn is one request and everything shown in answer to
// it, in arrival order: streamed text, one row per tool run, confirmations, result cards, done
// changes, errors. Items that keep changing after they are shown (streaming text, a tool row
// that finishes, a confirmation that gets answered, a file card whose files leave for the Trash,
// a change that is undone, a plan whose steps advance) carry a small observable state object, so
// every view of the turn updates in place. Everything here lives on the main thread.
//
//   auto turn = std::make_shared<Turn>("Find big files");
//   turn->appendItem(ChatItem::text("Looking…"));
//   if (TextBlock *block = turn->items().last().textBlock()) block->append(" done");

#include "agent/chat/card.h"
#include "agent/chat/tooltitles.h"
#include "agent/tools/tooltypes.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>
#include <variant>

namespace mivel {

// A run of answer text that grows while the engine streams it.
class TextBlock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit TextBlock(QString text = {});

    [[nodiscard]] const QString &text() const { return m_text; }
    // Stores without notifying when the text is the same.
    void setText(const QString &text);
    // Appends one streamed piece: amortised work in the piece's length, never the whole text's.
    void append(QStringView piece);

Q_SIGNALS:
    void textChanged();
    // The piece just appended, for views that render text incrementally.
    void appended(const QString &piece);

private:
    QString m_text;
};

// One tool run of a turn, as the engine reports it.
class Activity : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString toolID READ toolID CONSTANT)
    Q_PROPERTY(QString tool READ tool CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    Activity(QString toolID, QString tool);

    [[nodiscard]] const QString &toolID() const { return m_toolID; }
    [[nodiscard]] const QString &tool() const { return m_tool; }
    [[nodiscard]] bool finished() const { return m_finished; }
    // True for a run that answered with an error or never answered (stopped).
    [[nodiscard]] bool failed() const { return m_failed || m_stopped; }
    [[nodiscard]] bool stopped() const { return m_stopped; }
    void setFinished(bool finished);
    void setFailed(bool failed);
    // The turn ended before the tool answered: finished, and not a success.
    void setStopped();

    // "Searching files…" while running, "Searched files" once it worked, "Searching files
    // failed" or "Searching files stopped" when it didn't (tooltitles.h).
    [[nodiscard]] ToolOutcome outcome() const;
    [[nodiscard]] QString title() const;

Q_SIGNALS:
    void finishedChanged();
    void failedChanged();
    void titleChanged();

private:
    const QString m_toolID;
    const QString m_tool;
    bool m_finished = false;
    bool m_failed = false;
    bool m_stopped = false;
};

// The live state of a plan card; later plan cards of the same turn are written into it.
class PlanState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // [{"title": ..., "status": "pending" | "running" | "done" | "failed" | "skipped"}]
    Q_PROPERTY(QVariantList steps READ stepRows NOTIFY stepsChanged)

public:
    explicit PlanState(const Card::Plan &plan);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QList<Card::Plan::Step> &steps() const { return m_steps; }
    void setTitle(const QString &title);
    // Notifies on every assignment.
    void setSteps(const QList<Card::Plan::Step> &steps);
    [[nodiscard]] QVariantList stepRows() const;

Q_SIGNALS:
    void titleChanged();
    void stepsChanged();

private:
    QString m_title;
    QList<Card::Plan::Step> m_steps;
};

// The live state of a file card. The card's totalBytes is not kept.
class FileCardState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(qint64 totalCount READ totalCount CONSTANT)
    // Rows for views: [{"id", "path", "name", "url", "bytes", "modified"}]
    Q_PROPERTY(QVariantList itemRows READ itemRows NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList trashedRows READ trashedRows NOTIFY trashedChanged)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit FileCardState(const Card::FileList &card);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &subtitle() const { return m_subtitle; }
    [[nodiscard]] qint64 totalCount() const { return m_totalCount; }
    [[nodiscard]] const QList<FileItem> &items() const { return m_items; }
    [[nodiscard]] const QList<FileItem> &trashed() const { return m_trashed; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Each stores without notifying when the value is equal (lists element by element).
    void setItems(const QList<FileItem> &items);
    void setTrashed(const QList<FileItem> &trashed);
    void setShowAll(bool showAll);
    void setBusy(bool busy);

    // Moves every item whose path is in `paths` from items to the end of trashed (keeping the
    // order of both) and returns what moved.
    QList<FileItem> moveToTrashed(const QSet<QString> &paths);

    [[nodiscard]] QVariantList itemRows() const;
    [[nodiscard]] QVariantList trashedRows() const;
    [[nodiscard]] static QVariantMap row(const FileItem &item);

Q_SIGNALS:
    void itemsChanged();
    void trashedChanged();
    void showAllChanged();
    void busyChanged();

private:
    const QString m_title;
    const QString m_subtitle;
    const qint64 m_totalCount;
    QList<FileItem> m_items;
    QList<FileItem> m_trashed;
    bool m_showAll = false;
    bool m_busy = false;
};

// One confirmation request and its answer. Pending until settled once; later settles are
// ignored. A tool run waits on it with `co_await state->wait()` without blocking the thread.
class ConfirmState : public QObject, public std::enable_shared_from_this<ConfirmState>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(QStringList items READ items CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)
    Q_PROPERTY(bool dangerous READ dangerous CONSTANT)
    Q_PROPERTY(QString mustAsk READ mustAskText CONSTANT)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    // null while pending, else true (approved) or false (declined)
    Q_PROPERTY(QVariant answer READ answerValue NOTIFY answerChanged)
    Q_PROPERTY(bool autoApproved READ isAuto NOTIFY autoChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY continuationChanged)

    struct WaitSlot;

public:
    explicit ConfirmState(ConfirmRequest request);
    ~ConfirmState() override;

    [[nodiscard]] const ConfirmRequest &request() const { return m_request; }
    [[nodiscard]] QString title() const { return m_request.title; }
    [[nodiscard]] QString detail() const { return m_request.detail; }
    [[nodiscard]] QStringList items() const { return m_request.items; }
    [[nodiscard]] QString confirmLabel() const { return m_request.confirmLabel; }
    [[nodiscard]] bool destructive() const { return m_request.destructive; }
    [[nodiscard]] bool dangerous() const { return m_request.dangerous; }
    [[nodiscard]] QString mustAskText() const { return m_request.mustAsk.value_or(QString()); }

    [[nodiscard]] std::optional<bool> answer() const { return m_answer; }
    [[nodiscard]] bool answered() const { return m_answer.has_value(); }
    [[nodiscard]] QVariant answerValue() const;
    [[nodiscard]] bool isAuto() const { return m_auto; }
    // A tool run is suspended on this request.
    [[nodiscard]] bool waiting() const;

    // Answers a pending request: sets auto, then the answer, then resumes the waiting run (on a
    // later turn of the event loop, never inside this call) and clears it. Does nothing once
    // answered, so nothing is resumed twice.
    Q_INVOKABLE void settle(bool answer, bool autoApproved = false);

    // The awaitable of wait(): ready at once when answered. Destroying it while suspended (the
    // waiting task was dropped) withdraws the resumption, so nothing resumes a dead frame.
    class Wait
    {
    public:
        explicit Wait(std::shared_ptr<ConfirmState> state);
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        Wait(Wait &&other) noexcept;
        Wait &operator=(Wait &&) = delete;
        ~Wait();

        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> awaiting);
        bool await_resume() const noexcept;

    private:
        std::shared_ptr<ConfirmState> m_state;
        std::shared_ptr<WaitSlot> m_slot;
    };

    // The answer, at once when there is one, else when the request is settled.
    [[nodiscard]] Wait wait();

Q_SIGNALS:
    void answerChanged();
    void autoChanged();
    void continuationChanged();

private:
    void setContinuation(std::shared_ptr<WaitSlot> slot);

    const ConfirmRequest m_request;
    std::optional<bool> m_answer;
    bool m_auto = false;
    std::shared_ptr<WaitSlot> m_continuation; // the suspended run, while one waits
};

// A finished change that may be undone.
class DoneState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool canUndo READ canUndo CONSTANT)
    Q_PROPERTY(bool undone READ undone NOTIFY undoneChanged)
    // empty while there is no message
    Q_PROPERTY(QString undoMessage READ undoMessageText NOTIFY undoMessageChanged)
    Q_PROPERTY(bool hasUndoMessage READ hasUndoMessage NOTIFY undoMessageChanged)
    Q_PROPERTY(QObject *card READ cardObject NOTIFY cardChanged)

public:
    // Title, detail and undo id are copied; the card's removed list is not kept.
    DoneState(const Card::Done &done, const std::shared_ptr<FileCardState> &card);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] const std::optional<QUuid> &undoID() const { return m_undoID; }
    [[nodiscard]] bool canUndo() const { return m_undoID.has_value(); }
    [[nodiscard]] bool undone() const { return m_undone; }
    [[nodiscard]] const std::optional<QString> &undoMessage() const { return m_undoMessage; }
    [[nodiscard]] QString undoMessageText() const { return m_undoMessage.value_or(QString()); }
    [[nodiscard]] bool hasUndoMessage() const { return m_undoMessage.has_value(); }
    // The file card the change came from; null once that card is gone. Never keeps it alive.
    [[nodiscard]] std::shared_ptr<FileCardState> card() const { return m_card.lock(); }
    [[nodiscard]] QObject *cardObject() const { return m_card.lock().get(); }
    [[nodiscard]] const QList<FileItem> &restoredItems() const { return m_restoredItems; }

    void setUndone(bool undone);
    void setUndoMessage(const std::optional<QString> &message);
    // Notifies on every assignment.
    void setCard(const std::shared_ptr<FileCardState> &card);
    void setRestoredItems(const QList<FileItem> &items);

Q_SIGNALS:
    void undoneChanged();
    void undoMessageChanged();
    void cardChanged();
    void restoredItemsChanged();

private:
    const QString m_title;
    const QString m_detail;
    const std::optional<QUuid> m_undoID;
    bool m_undone = false;
    std::optional<QString> m_undoMessage;
    std::weak_ptr<FileCardState> m_card;
    QList<FileItem> m_restoredItems;
};

// One entry of a turn: a new random id and what it is. A plain value: copies share the state
// objects. Once added an item is never replaced; changing entries change through their state.
struct ChatItem {
    // The cases, in their order (the index of `payload`).
    enum class Kind {
        Text,
        Activity,
        Files,
        Confirm,
        Done,
        Storage,
        MemoryHits,
        Timeline,
        List,
        Plan,
        Brief,
        Meal,
        Promise,
        Trip,
        NeedsWeb,
        Archived,
        Error,
    };

    // A card of a saved chat, brought back as a one-line summary.
    struct Archived {
        QString symbol;
        QString title;
        QString detail;
        bool operator==(const Archived &) const = default;
    };

    // An engine failure, a failed mode step or a file that didn't reach the Trash.
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };

    using Payload = std::variant<std::shared_ptr<TextBlock>, std::shared_ptr<mivel::Activity>,
                                 std::shared_ptr<FileCardState>, std::shared_ptr<ConfirmState>,
                                 std::shared_ptr<DoneState>, Card::Storage, Card::MemoryHits, Card::Timeline,
                                 Card::ListCard, std::shared_ptr<PlanState>, Card::Brief, mivel::Meal,
                                 Card::Brief::Promise, mivel::Trip, Card::NeedsWeb, Archived, Error>;

    QUuid id;
    Payload payload;

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(payload.index()); }

    // An item with a new random id.
    [[nodiscard]] static ChatItem make(Payload payload);
    [[nodiscard]] static ChatItem text(const QString &text);
    [[nodiscard]] static ChatItem activity(const QString &toolID, const QString &tool);
    [[nodiscard]] static ChatItem confirm(const ConfirmRequest &request);
    [[nodiscard]] static ChatItem archived(const QString &symbol, const QString &title, const QString &detail);
    [[nodiscard]] static ChatItem error(const QString &message);

    // The payload of case K, or null for an item of another kind.
    template<Kind K>
    [[nodiscard]] const auto *get() const
    {
        return std::get_if<static_cast<size_t>(K)>(&payload);
    }

    // The state object of the stateful kinds, null for an item of another kind.
    [[nodiscard]] TextBlock *textBlock() const;
    [[nodiscard]] mivel::Activity *activityState() const;
    [[nodiscard]] FileCardState *fileCard() const;
    [[nodiscard]] ConfirmState *confirmState() const;
    [[nodiscard]] DoneState *doneState() const;
    [[nodiscard]] PlanState *planState() const;
    // The message of an error item; none for other kinds.
    [[nodiscard]] std::optional<QString> errorMessage() const;

    // The state object of a stateful item (null for the value kinds), for views.
    [[nodiscard]] QObject *stateObject() const;
    // The payload of a value kind as a QVariant map for views; a state object for the
    // stateful kinds.
    [[nodiscard]] QVariant viewValue() const;
};

// "text", "activity", "files", "confirm", "done", "storage", "memoryHits", "timeline", "list",
// "plan", "brief", "meal", "promise", "trip", "needsWeb", "archived", "error"
[[nodiscard]] QString chatItemKindName(ChatItem::Kind kind);

// The items of one turn as a list model for views. Rows follow Turn::items.
class TurnItemsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole, StateRole, ValueRole };

    explicit TurnItemsModel(const QList<ChatItem> &items, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_items.size()); }

Q_SIGNALS:
    void countChanged();

private:
    friend class Turn;
    const QList<ChatItem> &m_items; // the turn's own list
};

// One request and the items of its answer.
class Turn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString model READ modelText NOTIFY modelChanged)
    Q_PROPERTY(bool voice READ voice NOTIFY voiceChanged)
    Q_PROPERTY(QAbstractItemModel *items READ itemModel CONSTANT)

public:
    // Running, no items, no model, not spoken.
    explicit Turn(QString prompt);

    [[nodiscard]] const QUuid &id() const { return m_id; }
    [[nodiscard]] const QString &prompt() const { return m_prompt; }
    [[nodiscard]] const QList<ChatItem> &items() const { return m_items; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] const std::optional<QString> &model() const { return m_model; }
    [[nodiscard]] QString modelText() const { return m_model.value_or(QString()); }
    [[nodiscard]] bool voice() const { return m_voice; }
    [[nodiscard]] TurnItemsModel *itemModel() { return &m_itemModel; }

    // The items notify on every change.
    void setItems(const QList<ChatItem> &items);
    void appendItem(const ChatItem &item);
    void removeItem(qsizetype index);
    void setRunning(bool running);
    void setModel(const std::optional<QString> &model);
    void setVoice(bool voice);

Q_SIGNALS:
    void itemsChanged();
    void runningChanged();
    void modelChanged();
    void voiceChanged();

private:
    const QUuid m_id;
    const QString m_prompt;
    QList<ChatItem> m_items;
    bool m_running = true;
    std::optional<QString> m_model;
    bool m_voice = false;
    TurnItemsModel m_itemModel;
};

using TurnPtr = std::shared_ptr<Turn>;

} // namespace mivel
