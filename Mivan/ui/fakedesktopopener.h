#pragma once

#include "ui/desktopopener.h"

#include <QList>
#include <QStringList>

namespace mivel {

// Test double: records what it was asked to open; the installed applications are the test's.
class FakeDesktopOpener final : public DesktopOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    [[nodiscard]] bool hasApplication(const QString &desktopId) override { return installed.contains(desktopId); }
    bool launchApplication(const QString &desktopId) override
    {
        if (!installed.contains(desktopId))
            return false;
        launched.append(desktopId);
        return true;
    }

    QStringList installed;
    QList<QUrl> opened;
    QStringList launched;
};

} // namespace mivel
