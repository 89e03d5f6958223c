#include "agent/chat/cardopener.h"

#include "app/log.h"
#include "ui/desktopopener.h"
#include "ui/linkopener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>

namespace mivel {

namespace {

// The file manager answers at once; a desktop without one must not leave the call hanging.
constexpr int kRevealTimeoutMs = 5000;

} // namespace

DesktopCardOpener::DesktopCardOpener(std::function<void(const QString &)> dashboard)
    : m_desktop(std::make_unique<XdgDesktopOpener>())
    , m_dashboard(std::move(dashboard))
{
}

DesktopCardOpener::~DesktopCardOpener() = default;

void DesktopCardOpener::openUrl(const QUrl &url)
{
    // Checked here too: nothing reaches the desktop's launcher without passing the rule.
    if (const std::optional<QString> refused = linkRefusal(url)) {
        logLine(*refused);
        return;
    }
    if (!m_desktop->openUrl(url))
        logLine(QStringLiteral("Couldn't open %1").arg(url.toDisplayString()));
}

void DesktopCardOpener::reveal(const QString &path)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, kRevealTimeoutMs));
    // The folder is opened by the kit's desktop, never through this object, which may be gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        XdgDesktopOpener desktop;
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        if (!linkRefusal(folder))
            desktop.openUrl(folder);
    });
}

bool DesktopCardOpener::isAppInstalled(const QString &desktopId)
{
    return m_desktop->hasApplication(desktopId);
}

void DesktopCardOpener::launchApp(const QString &desktopId)
{
    if (!m_desktop->launchApplication(desktopId))
        logLine(QStringLiteral("Couldn't start %1").arg(desktopId));
}

void DesktopCardOpener::showDashboard(const QString &section)
{
    if (m_dashboard)
        m_dashboard(section);
}

std::optional<QString> linkRefusal(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("That link isn't a valid address.");
    // One rule for every link in the app: the kit's.
    const auto target = LinkOpener::target(url.toString(QUrl::FullyEncoded), QDir::homePath());
    if (!target)
        return target.error();
    switch (target->kind) {
    case LinkOpener::Target::Kind::Address:
    case LinkOpener::Target::Kind::File:
        return std::nullopt;
    case LinkOpener::Target::Kind::HealthDashboard:
    case LinkOpener::Target::Kind::AppLink:
    case LinkOpener::Target::Kind::Application:
        break;
    }
    return QStringLiteral("Mivel opens only web pages, mail addresses and files from a card, not “%1:” links.")
        .arg(url.scheme());
}

} // namespace mivel
