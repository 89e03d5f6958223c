#pragma once

// Doubles for the tool framework's tests: a tool context that records what it was asked and
// shown, an activity log that keeps its entries, a gate a coroutine can wait at, and a tool whose
// risk, confirmation and run each test sets.

#include "agent/tools/activitylogsink.h"
#include "agent/tools/mivantool.h"
#include "agent/tools/toolcontext.h"
#include "app/undojournal.h"

#include <QCoro/QCoroSignal>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mivel::test {

// A point where a coroutine waits until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    QCoro::Task<void> pass()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

class FakeToolContext : public ToolContext
{
public:
    // Uses `journal` when given, else an in-memory journal of its own.
    explicit FakeToolContext(UndoJournal *journal = nullptr, QString origin = QStringLiteral("test chat"))
        : m_own(journal ? nullptr : std::make_unique<UndoJournal>(std::nullopt))
        , m_journal(journal ? journal : m_own.get())
        , m_origin(std::move(origin))
    {
    }

    QCoro::Task<void> show(Card card) override
    {
        if (cards)
            shown << card;
        co_return;
    }
    // False: an outside client's context, which puts cards nowhere.
    bool showsCards() const override { return cards; }

    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        asked << request;
        if (gate)
            co_await gate->pass();
        co_return approve;
    }

    UndoJournal &journal() override { return *m_journal; }
    QString origin() const override { return m_origin; }
    std::shared_ptr<RunHandle> runHandle() const override { return handle; }
    void madeUndoEntry(const QUuid &id) override { named << id; }
    std::optional<QUuid> turn() const override { return turnId; }

    bool approve = true;
    std::optional<QUuid> turnId; // the chat turn the calls belong to; none outside a chat
    Gate *gate = nullptr; // when set, confirm waits here
    std::shared_ptr<RunHandle> handle;
    QList<ConfirmRequest> asked;
    QList<Card> shown;
    bool cards = true;
    QList<QUuid> named;

private:
    std::unique_ptr<UndoJournal> m_own;
    UndoJournal *m_journal;
    QString m_origin;
};

class RecordingActivityLog : public ActivityLogSink
{
public:
    void add(ActivityEntry entry) override
    {
        QMutexLocker locker(&m_lock);
        m_entries << std::move(entry);
    }
    [[nodiscard]] QList<ActivityEntry> entries() const
    {
        QMutexLocker locker(&m_lock);
        return m_entries;
    }

private:
    mutable QMutex m_lock;
    QList<ActivityEntry> m_entries;
};

// A tool whose behaviour each test sets.
class ScriptedTool final : public MivanTool
{
public:
    using Confirmation = std::function<std::expected<std::optional<ConfirmRequest>, ToolError>(const ToolArguments &)>;
    using Work = std::function<std::expected<ToolReply, ToolError>(const ToolArguments &, ToolContext &)>;

    ScriptedTool(QString name, Risk risk, bool readOnly = false)
        : MivanTool(ToolTraits{std::move(name), QStringLiteral("A tool for tests."), risk, readOnly})
    {
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        if (asks)
            return asks(arguments);
        return std::nullopt;
    }

    QJsonObject schema() const override { return arguments.isEmpty() ? MivanTool::schema() : arguments; }

    std::optional<QString> mustAskReason(const ToolArguments &given) const override
    {
        return mustAsk ? mustAsk(given) : std::nullopt;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        ++runs;
        if (before)
            co_await before->pass();
        std::expected<ToolReply, ToolError> result = ToolReply{QStringLiteral("done"), false};
        if (work)
            result = work(arguments, context);
        if (after)
            co_await after->pass();
        co_return result;
    }

    Confirmation asks;
    Work work;
    QJsonObject arguments; // the schema; empty: the default one
    std::function<std::optional<QString>(const ToolArguments &)> mustAsk;
    Gate *before = nullptr; // the run waits here before its work
    Gate *after = nullptr;  // and here after it
    mutable int runs = 0;
};

// A confirmation that asks with this title.
inline ScriptedTool::Confirmation askWithTitle(const QString &title)
{
    return [title](const ToolArguments &) -> std::expected<std::optional<ConfirmRequest>, ToolError> {
        ConfirmRequest request;
        request.title = title;
        request.confirmLabel = QStringLiteral("Do it");
        return request;
    };
}

} // namespace mivel::test
