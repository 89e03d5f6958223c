#pragma once

#include "platform/mailclient.h"

#include <chrono>

namespace mivel {

// The freedesktop desktop: "xdg-mime query default x-scheme-handler/<scheme>" for the handler,
// QDesktopServices (xdg-open) for links, "gio launch" with the installed desktop file for the
// application.
class XdgMailClient final : public MailClient
{
public:
    QCoro::Task<QString> handlerFor(QString scheme) override;
    bool openUrl(const QUrl &url) override;
    bool launchApplication(const QString &desktopId) override;

    // Whether `id` is a plain desktop-file id ("org.mozilla.Thunderbird", "thunderbird").
    [[nodiscard]] static bool isDesktopId(const QString &id);

    std::chrono::milliseconds timeLimit{5000};
};

} // namespace mivel
