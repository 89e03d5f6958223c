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

#include "agent/chat/chatitem.h"
#include "agent/chat/turnitemsmodel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace mivel {

// A saved mode's run as a turn (no engine took part): the mode, and the places in its steps of
// those that failed, which are all a retry runs again.
struct ModeTurn {
    QUuid mode;
    QString name;
    QList<int> failedSteps;
    bool operator==(const ModeTurn &) const = default;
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
    // Set when the turn ran a saved mode; none for an engine's answer.
    [[nodiscard]] const std::optional<ModeTurn> &modeRun() const { return m_modeRun; }
    void setModeRun(const std::optional<ModeTurn> &run) { m_modeRun = run; }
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
    std::optional<ModeTurn> m_modeRun;
    TurnItemsModel m_itemModel;
};

using TurnPtr = std::shared_ptr<Turn>;

} // namespace mivel
