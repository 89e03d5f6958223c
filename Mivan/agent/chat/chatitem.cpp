#include "agent/chat/chatitem.h"

#include "agent/chat/tooltitles.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace mivel {

// ---- TextBlock ----------------------------------------------------------------------------

TextBlock::TextBlock(QString text)
    : m_text(std::move(text))
{
}

void TextBlock::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void TextBlock::append(QStringView piece)
{
    if (piece.isEmpty())
        return;
    m_text.append(piece);
    Q_EMIT textChanged();
    Q_EMIT appended(piece.toString());
}

// ---- Activity -----------------------------------------------------------------------------

Activity::Activity(QString toolID, QString tool)
    : m_toolID(std::move(toolID))
    , m_tool(std::move(tool))
{
}

void Activity::setFinished(bool finished)
{
    if (m_finished == finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged();
    Q_EMIT titleChanged();
}

void Activity::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    const bool wasFailed = this->failed();
    m_failed = failed;
    if (wasFailed != this->failed())
        Q_EMIT failedChanged();
    Q_EMIT titleChanged();
}

void Activity::setStopped()
{
    if (m_stopped)
        return;
    const bool wasFailed = failed();
    m_stopped = true;
    if (!wasFailed)
        Q_EMIT failedChanged();
    if (m_finished)
        Q_EMIT titleChanged();
    else
        setFinished(true);
}

ToolOutcome Activity::outcome() const
{
    if (m_failed)
        return ToolOutcome::Failed;
    if (m_stopped)
        return ToolOutcome::Stopped;
    return m_finished ? ToolOutcome::Succeeded : ToolOutcome::Running;
}

QString Activity::title() const
{
    return toolActivityTitle(m_tool, outcome());
}

// ---- PlanState ----------------------------------------------------------------------------

PlanState::PlanState(const Card::Plan &plan)
    : m_title(plan.title)
    , m_steps(plan.steps)
{
}

void PlanState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void PlanState::setSteps(const QList<Card::Plan::Step> &steps)
{
    m_steps = steps;
    Q_EMIT stepsChanged();
}

QVariantList PlanState::stepRows() const
{
    QVariantList rows;
    rows.reserve(m_steps.size());
    for (const auto &step : m_steps)
        rows << QVariantMap{{QStringLiteral("title"), step.title},
                            {QStringLiteral("status"), planStatusName(step.status)}};
    return rows;
}

// ---- FileCardState ------------------------------------------------------------------------

FileCardState::FileCardState(const Card::FileList &card)
    : m_title(card.title)
    , m_subtitle(card.subtitle)
    , m_totalCount(card.totalCount)
    , m_items(card.items)
{
}

void FileCardState::setItems(const QList<FileItem> &items)
{
    if (m_items == items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

void FileCardState::setTrashed(const QList<FileItem> &trashed)
{
    if (m_trashed == trashed)
        return;
    m_trashed = trashed;
    Q_EMIT trashedChanged();
}

void FileCardState::setShowAll(bool showAll)
{
    if (m_showAll == showAll)
        return;
    m_showAll = showAll;
    Q_EMIT showAllChanged();
}

void FileCardState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QList<FileItem> FileCardState::moveToTrashed(const QSet<QString> &paths)
{
    QList<FileItem> kept;
    QList<FileItem> moved;
    for (const FileItem &item : std::as_const(m_items))
        (paths.contains(item.path()) ? moved : kept) << item;
    if (moved.isEmpty())
        return moved;
    setItems(kept);
    setTrashed(m_trashed + moved);
    return moved;
}

QVariantMap FileCardState::row(const FileItem &item)
{
    return {{QStringLiteral("id"), item.id()},
            {QStringLiteral("path"), item.path()},
            {QStringLiteral("name"), item.name()},
            {QStringLiteral("url"), item.url},
            {QStringLiteral("bytes"), item.bytes},
            {QStringLiteral("modified"), item.modified ? QVariant(*item.modified) : QVariant()}};
}

namespace {
QVariantList fileRows(const QList<FileItem> &items)
{
    QVariantList rows;
    rows.reserve(items.size());
    for (const FileItem &item : items)
        rows << FileCardState::row(item);
    return rows;
}
} // namespace

QVariantList FileCardState::itemRows() const
{
    return fileRows(m_items);
}

QVariantList FileCardState::trashedRows() const
{
    return fileRows(m_trashed);
}

// ---- ConfirmState -------------------------------------------------------------------------

// The one suspended run of a confirmation. Shared between the state (which resumes it) and the
// awaiter in the run's frame (which withdraws it when the frame goes away first).
struct ConfirmState::WaitSlot {
    std::coroutine_handle<> handle;
};

ConfirmState::ConfirmState(ConfirmRequest request)
    : m_request(std::move(request))
{
}

ConfirmState::~ConfirmState() = default;

QVariant ConfirmState::answerValue() const
{
    return m_answer ? QVariant(*m_answer) : QVariant();
}

bool ConfirmState::waiting() const
{
    return m_continuation && m_continuation->handle;
}

void ConfirmState::setContinuation(std::shared_ptr<WaitSlot> slot)
{
    m_continuation = std::move(slot);
    Q_EMIT continuationChanged();
}

void ConfirmState::settle(bool answer, bool autoApproved)
{
    if (m_answer)
        return;
    if (m_auto != autoApproved) {
        m_auto = autoApproved;
        Q_EMIT autoChanged();
    }
    m_answer = answer;
    Q_EMIT answerChanged();
    if (std::shared_ptr<WaitSlot> slot = m_continuation) {
        // Resumed on a later turn of the event loop, as a resumed task would be: the caller
        // (a button, finishing a turn) is never re-entered by the tool's code.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [slot] {
                if (auto handle = std::exchange(slot->handle, {}))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }
    setContinuation(nullptr);
}

ConfirmState::Wait ConfirmState::wait()
{
    return Wait(shared_from_this());
}

ConfirmState::Wait::Wait(std::shared_ptr<ConfirmState> state)
    : m_state(std::move(state))
{
}

ConfirmState::Wait::Wait(Wait &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_slot(std::move(other.m_slot))
{
}

ConfirmState::Wait::~Wait()
{
    if (!m_slot)
        return;
    m_slot->handle = {};
    if (m_state && m_state->m_continuation == m_slot)
        m_state->setContinuation(nullptr);
}

bool ConfirmState::Wait::await_ready() const noexcept
{
    return m_state->m_answer.has_value();
}

void ConfirmState::Wait::await_suspend(std::coroutine_handle<> awaiting)
{
    m_slot = std::make_shared<WaitSlot>(WaitSlot{awaiting});
    m_state->setContinuation(m_slot);
}

bool ConfirmState::Wait::await_resume() const noexcept
{
    return m_state->m_answer.value_or(false);
}

// ---- DoneState ----------------------------------------------------------------------------

DoneState::DoneState(const Card::Done &done, const std::shared_ptr<FileCardState> &card)
    : m_title(done.title)
    , m_detail(done.detail)
    , m_undoID(done.undoID)
{
    setCard(card);
}

void DoneState::setUndone(bool undone)
{
    if (m_undone == undone)
        return;
    m_undone = undone;
    Q_EMIT undoneChanged();
}

void DoneState::setUndoMessage(const std::optional<QString> &message)
{
    if (m_undoMessage == message)
        return;
    m_undoMessage = message;
    Q_EMIT undoMessageChanged();
}

void DoneState::setCard(const std::shared_ptr<FileCardState> &card)
{
    m_card = card;
    Q_EMIT cardChanged();
}

void DoneState::setRestoredItems(const QList<FileItem> &items)
{
    if (m_restoredItems == items)
        return;
    m_restoredItems = items;
    Q_EMIT restoredItemsChanged();
}

// ---- ChatItem -----------------------------------------------------------------------------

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
                map.insert(QStringLiteral("iconName"), icon.bundleID);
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
                                {QStringLiteral("bundleID"), hit.bundleID},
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
                                  {QStringLiteral("bundleID"), block.bundleID},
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

// ---- TurnItemsModel -----------------------------------------------------------------------

TurnItemsModel::TurnItemsModel(const QList<ChatItem> &items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(items)
{
}

int TurnItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TurnItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatItem &item = m_items.at(index.row());
    switch (role) {
    case KindRole:
        return chatItemKindName(item.kind());
    case IdRole:
        return item.id.toString(QUuid::WithoutBraces);
    case StateRole:
        return QVariant::fromValue(item.stateObject());
    case ValueRole:
        return item.viewValue();
    default:
        return {};
    }
}

QHash<int, QByteArray> TurnItemsModel::roleNames() const
{
    return {{KindRole, "kind"}, {IdRole, "itemId"}, {StateRole, "state"}, {ValueRole, "value"}};
}

// ---- Turn ---------------------------------------------------------------------------------

Turn::Turn(QString prompt)
    : m_id(QUuid::createUuid())
    , m_prompt(std::move(prompt))
    , m_itemModel(m_items)
{
}

void Turn::setItems(const QList<ChatItem> &items)
{
    m_itemModel.beginResetModel();
    m_items = items;
    m_itemModel.endResetModel();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::appendItem(const ChatItem &item)
{
    const int row = int(m_items.size());
    m_itemModel.beginInsertRows({}, row, row);
    m_items.append(item);
    m_itemModel.endInsertRows();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::removeItem(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_itemModel.beginRemoveRows({}, int(index), int(index));
    m_items.removeAt(index);
    m_itemModel.endRemoveRows();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void Turn::setModel(const std::optional<QString> &model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

void Turn::setVoice(bool voice)
{
    if (m_voice == voice)
        return;
    m_voice = voice;
    Q_EMIT voiceChanged();
}

} // namespace mivel
