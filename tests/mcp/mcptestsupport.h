#pragma once

// Doubles for the app's side of the MCP server: tools that say where they ran, an activity log
// that keeps its entries, and approvals that answer as told.

#include "agent/tools/activitylogsink.h"
#include "agent/tools/mivantool.h"
#include "mcp/approvals.h"

#include "platform/signalwait.h"

#include <QJsonDocument>
#include <QMutex>

#include <chrono>

namespace mivel::test {

// Replies "<name> ran for <origin> with <arguments as JSON>"; asks first when `asks`.
class EchoTool final : public MivanTool
{
public:
    EchoTool(QString name, Risk risk = Risk::Safe, bool readOnly = true, std::chrono::milliseconds delay = {})
        : MivanTool(ToolTraits{std::move(name), QStringLiteral("Echoes for tests; see https://example.org/a/b"), risk,
                               readOnly})
        , m_delay(delay)
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("text"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &) const override
    {
        if (risk() == Risk::Safe)
            return std::nullopt;
        ConfirmRequest request;
        request.title = QStringLiteral("Echo this?");
        request.detail = QStringLiteral("It changes nothing");
        request.items = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")};
        request.confirmLabel = QStringLiteral("Echo");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        if (m_delay.count() > 0)
            co_await mivel::sleepFor(m_delay);
        co_return ToolReply{QStringLiteral("%1 ran for %2 with %3")
                                .arg(name(), context.origin(),
                                     QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))),
                            false};
    }

private:
    std::chrono::milliseconds m_delay;
};

class RecordingActivityLog final : public ActivityLogSink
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

class FakeApprovals final : public Approvals
{
public:
    struct Question {
        QString title;
        QString body;
        std::chrono::seconds timeout;
    };
    explicit FakeApprovals(bool answer = true)
        : answer(answer)
    {
    }
    QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout) override
    {
        asked.append({std::move(title), std::move(body), timeout});
        co_return answer;
    }
    bool answer;
    QList<Question> asked;
};

} // namespace mivel::test
