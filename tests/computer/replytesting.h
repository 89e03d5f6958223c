#pragma once

// What the computer's and the apps' tool tests share: reading a reply, and the form jq gives it.

#include "agent/engines/toolhost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace mivel::test {

// The reply text as `jq -cS .` writes it; empty when jq fails.
inline QString jqSorted(const QString &text)
{
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-cS"), QStringLiteral(".")});
    if (!jq.waitForStarted(5000))
        return {};
    jq.write(text.toUtf8());
    jq.closeWriteChannel();
    jq.waitForFinished(10000);
    if (jq.exitCode() != 0)
        return {};
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

inline QJsonObject replyObject(const ToolReply &reply)
{
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

} // namespace mivel::test
