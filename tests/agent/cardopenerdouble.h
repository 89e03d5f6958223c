#pragma once

// A CardOpener that records what it was asked to open instead of asking the desktop.

#include "agent/chat/cardopener.h"

#include <QSet>
#include <QStringList>

namespace mivel::test {

class RecordingOpener final : public CardOpener
{
public:
    void openUrl(const QUrl &url) override { opened << url.toString(); }
    void reveal(const QString &path) override { revealed << path; }
    bool isAppInstalled(const QString &desktopId) override { return installed.contains(desktopId); }
    void launchApp(const QString &desktopId) override { launched << desktopId; }
    void showDashboard(const QString &section) override { dashboards << section; }

    // Everything handed to the desktop, in one list: "url:…", "app:…", "dashboard:…".
    [[nodiscard]] QStringList all() const
    {
        QStringList list;
        for (const QString &u : opened)
            list << QStringLiteral("url:") + u;
        for (const QString &a : launched)
            list << QStringLiteral("app:") + a;
        for (const QString &d : dashboards)
            list << QStringLiteral("dashboard:") + d;
        return list;
    }

    QSet<QString> installed;
    QStringList opened;
    QStringList revealed;
    QStringList launched;
    QStringList dashboards;
};

} // namespace mivel::test
