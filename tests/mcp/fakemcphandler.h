#pragma once

// Test doubles for what the tool socket serves: a request handler that answers the four MCP
// methods well enough for a real MCP client to complete a handshake, and a tool context that
// says whose it is.

#include "app/undojournal.h"
#include "mcp/mcphandler.h"

#include "platform/signalwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <chrono>
#include <memory>

namespace mivel::test {

// A tool context that says whose it is, answers every confirmation with `approve`, and keeps
// what it was asked and shown.
class FakeContext : public ToolContext
{
public:
    explicit FakeContext(QString label, bool approve = true)
        : label(std::move(label))
        , approve(approve)
    {
    }
    QCoro::Task<void> show(Card card) override
    {
        shown.append(std::move(card));
        co_return;
    }
    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        asked.append(std::move(request));
        co_return approve;
    }
    UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return label; }
    void madeUndoEntry(const QUuid &id) override { undoEntries.append(id); }

    QString label;
    bool approve = true;
    QList<Card> shown;
    QList<ConfirmRequest> asked;
    QList<QUuid> undoEntries;

private:
    UndoJournal m_journal{std::nullopt};
};

class FakeMcpHandler : public McpHandler
{
public:
    FakeMcpHandler(QString name, QString instructions, QStringList tools)
        : name(std::move(name))
        , instructions(std::move(instructions))
        , tools(std::move(tools))
    {
    }

    QString name;
    QString instructions;
    QStringList tools;
    // Methods that answer only after a while (method -> delay).
    QMap<QString, std::chrono::milliseconds> delays;
    // Added to every "ping" result, to make replies as large as a test needs.
    QString padding;

    // Every line received, and the label of the context it came with.
    QList<QByteArray> lines;
    QStringList contexts;

    QCoro::Task<std::optional<QByteArray>> handle(QByteArray line, McpContextPtr context) override
    {
        lines.append(line);
        auto *fake = dynamic_cast<FakeContext *>(context.get());
        contexts.append(fake ? fake->label : QStringLiteral("?"));
        const QString label = contexts.last();

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            co_return reply(QJsonValue(QJsonValue::Null), {},
                            QJsonObject{{QStringLiteral("code"), -32700}, {QStringLiteral("message"), QStringLiteral("Parse error")}});
        const QJsonObject request = doc.object();
        const QJsonValue id = request.value(QLatin1String("id"));
        if (id.isUndefined() || id.isNull())
            co_return std::nullopt;
        const QString method = request.value(QLatin1String("method")).toString();
        const QJsonObject params = request.value(QLatin1String("params")).toObject();
        if (const auto delay = delays.value(method, std::chrono::milliseconds(0)); delay.count() > 0)
            co_await mivel::sleepFor(delay);

        if (method == QLatin1String("initialize")) {
            const QJsonValue version = params.value(QLatin1String("protocolVersion"));
            co_return reply(id,
                            QJsonObject{
                                {QStringLiteral("protocolVersion"),
                                 version.isString() ? version : QJsonValue(QStringLiteral("2025-06-18"))},
                                {QStringLiteral("capabilities"),
                                 QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
                                {QStringLiteral("serverInfo"),
                                 QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("version"), QStringLiteral("0.1")}}},
                                {QStringLiteral("instructions"), instructions},
                            });
        }
        if (method == QLatin1String("ping"))
            co_return reply(id, padding.isEmpty() ? QJsonObject{} : QJsonObject{{QStringLiteral("padding"), padding}});
        if (method == QLatin1String("tools/list")) {
            QJsonArray list;
            for (const QString &tool : tools)
                list.append(QJsonObject{
                    {QStringLiteral("name"), tool},
                    {QStringLiteral("description"), QStringLiteral("The %1 tool").arg(tool)},
                    {QStringLiteral("inputSchema"), QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}},
                });
            co_return reply(id, QJsonObject{{QStringLiteral("tools"), list}});
        }
        if (method == QLatin1String("tools/call")) {
            const QString tool = params.value(QLatin1String("name")).toString();
            const QByteArray arguments =
                QJsonDocument(params.value(QLatin1String("arguments")).toObject()).toJson(QJsonDocument::Compact);
            const QString text = QStringLiteral("%1 ran in %2 with %3 bytes of arguments")
                                     .arg(tool, label)
                                     .arg(arguments.size());
            co_return reply(id, QJsonObject{
                                    {QStringLiteral("content"),
                                     QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                            {QStringLiteral("text"), text}}}},
                                    {QStringLiteral("isError"), !tools.contains(tool)},
                                });
        }
        co_return reply(id, {},
                        QJsonObject{{QStringLiteral("code"), -32601},
                                    {QStringLiteral("message"), QStringLiteral("Method not found: ") + method}});
    }

private:
    static QByteArray reply(const QJsonValue &id, const QJsonObject &result, const QJsonObject &error = {})
    {
        QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id}};
        if (error.isEmpty())
            object.insert(QStringLiteral("result"), result);
        else
            object.insert(QStringLiteral("error"), error);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
};

} // namespace mivel::test
