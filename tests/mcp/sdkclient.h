#pragma once

// The official MCP TypeScript SDK as a client of the tool socket's bridges: node runs
// sdkclient.mjs, which starts `mivel <bridge arguments>` and talks MCP to it over its pipes.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace mivel::test {

inline bool sdkAvailable()
{
    return QFileInfo(QStringLiteral(MIVEL_NODE)).isExecutable() && QFileInfo::exists(QStringLiteral(MIVEL_SDK_CLIENT));
}

// The client's report: serverInfo, instructions, tools (names), call (the result of calling
// `call`, when given), or error. The event loop runs meanwhile, so that a socket in this
// process can answer.
// `callArguments`: the call's arguments (none: {"text": "hello"}).
inline QJsonObject sdkClient(const QStringList &bridgeArguments, const QString &call = {},
                             const std::optional<QJsonObject> &callArguments = std::nullopt)
{
    QStringList arguments{QStringLiteral(MIVEL_SDK_CLIENT)};
    if (!call.isEmpty())
        arguments << QStringLiteral("--call") << call;
    if (callArguments)
        arguments << QStringLiteral("--arguments")
                  << QString::fromUtf8(QJsonDocument(*callArguments).toJson(QJsonDocument::Compact));
    arguments << QStringLiteral("--") << QStringLiteral(MIVEL_EXECUTABLE) << bridgeArguments;
    QProcess node;
    node.start(QStringLiteral(MIVEL_NODE), arguments);
    node.waitForStarted();
    const bool ended = QTest::qWaitFor([&] { return node.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        node.kill();
        node.waitForFinished(2000);
    }
    EXPECT_TRUE(ended) << "the SDK client didn't finish";
    const QByteArray out = node.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    EXPECT_FALSE(result.isEmpty()) << out.constData() << node.readAllStandardError().constData();
    return result;
}

inline QStringList toolNames(const QJsonObject &result)
{
    QStringList names;
    for (const QJsonValue &name : result.value(QLatin1String("tools")).toArray())
        names << name.toString();
    return names;
}

// The text of the called tool's reply.
inline QString callText(const QJsonObject &result)
{
    return result.value(QLatin1String("call"))
        .toObject()
        .value(QLatin1String("content"))
        .toArray()
        .at(0)
        .toObject()
        .value(QLatin1String("text"))
        .toString();
}

} // namespace mivel::test
