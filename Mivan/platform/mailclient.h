#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace mivel {

// The user's mail program as the desktop knows it: which application handles a URL scheme
// ("mailto" is the default mail client, "mid" opens one message by its Message-ID), opening a
// link with the desktop's URL handler, and starting an application.
class MailClient
{
public:
    virtual ~MailClient() = default;
    // The desktop-file id (without ".desktop") of the application registered for `scheme`, or
    // empty when none is.
    virtual QCoro::Task<QString> handlerFor(QString scheme) = 0;
    // Hands `url` to the desktop's URL handler; false when it refused.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts the installed application with this desktop-file id, or brings it forward.
    virtual bool launchApplication(const QString &desktopId) = 0;
};

} // namespace mivel
