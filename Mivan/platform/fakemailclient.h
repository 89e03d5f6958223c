#pragma once

#include "platform/mailclient.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace mivel {

// Test double: the handlers are the test's; records what it was asked to open and start.
class FakeMailClient final : public MailClient
{
public:
    QCoro::Task<QString> handlerFor(QString scheme) override
    {
        asked.append(scheme);
        co_return handlers.value(scheme);
    }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return !refuse;
    }
    bool launchApplication(const QString &desktopId) override
    {
        launched.append(desktopId);
        return !refuse;
    }

    QHash<QString, QString> handlers; // scheme -> desktop-file id
    bool refuse = false;
    QStringList asked;
    QList<QUrl> opened;
    QStringList launched;
};

} // namespace mivel
