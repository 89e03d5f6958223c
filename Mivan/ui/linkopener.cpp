#include "ui/linkopener.h"

#include "ui/desktopopener.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace mivel {

namespace {

// Types the desktop would run rather than show: programs, libraries, launchers, installers
// that execute, and scripts.
constexpr const char *kProgramTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-desktop",
    "application/x-shellscript",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-java-archive",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/vnd.flatpak.ref",
    "application/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-ruby",
};

bool isProgramType(const QMimeType &type)
{
    for (const char *name : kProgramTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

bool isAppScheme(const QString &text)
{
    return text.startsWith(QLatin1String("mivel:"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("mivan:"), Qt::CaseInsensitive);
}

QString refusedScheme(const QString &scheme)
{
    return QStringLiteral("Mivel opens only web pages, mail addresses and files from a link, not “%1:” links.").arg(scheme);
}

} // namespace

bool LinkOpener::isDesktopId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    return !text.isEmpty() && text.size() <= 255 && id.match(text).hasMatch();
}

QString LinkOpener::fileRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("There's no file at %1.").arg(QDir::toNativeSeparators(path));
    // Judge what the link finally points at, and the link's own name too.
    const QString real = info.canonicalFilePath();
    const QFileInfo target(real.isEmpty() ? path : real);
    if (target.isDir())
        return {};
    const QString name = info.fileName();
    const QString program = QStringLiteral("%1 is a program, and Mivel doesn't start programs from a link.").arg(name);
    const auto isLauncher = [](const QFileInfo &f) {
        return f.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
    };
    if (isLauncher(info) || isLauncher(target) || target.isExecutable())
        return program;
    const QMimeDatabase types;
    if (isProgramType(types.mimeTypeForFile(target)) || isProgramType(types.mimeTypeForFile(info, QMimeDatabase::MatchExtension)))
        return program;
    return {};
}

std::expected<LinkOpener::Target, QString> LinkOpener::target(const QString &text, const QString &home)
{
    const QString link = text.trimmed();
    if (link == QLatin1String("mivan:health"))
        return Target{Target::Kind::HealthDashboard, {}, {}};
    if (isAppScheme(link)) {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid())
            return std::unexpected(QStringLiteral("That link isn't a valid address."));
        return Target{Target::Kind::AppLink, url, {}};
    }
    if (link.contains(QLatin1String("://"))) {
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            const QString scheme = url.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
                if (url.host().isEmpty())
                    return std::unexpected(QStringLiteral("That link has no web address."));
                return Target{Target::Kind::Address, url, {}};
            }
            if (scheme == QLatin1String("mailto"))
                return Target{Target::Kind::Address, url, {}};
            if (scheme == QLatin1String("file") && url.isLocalFile()) {
                const QString path = url.toLocalFile();
                if (const QString refused = fileRefusal(path); !refused.isEmpty())
                    return std::unexpected(refused);
                return Target{Target::Kind::File, QUrl::fromLocalFile(path), path};
            }
            return std::unexpected(refusedScheme(url.scheme()));
        }
        // Not a valid URL: read on as a path or an id.
    }
    if (link.startsWith(QLatin1Char('/')) || link.startsWith(QLatin1Char('~'))) {
        QString path = link;
        if (link == QLatin1String("~"))
            path = home;
        else if (link.startsWith(QLatin1String("~/")))
            path = home + link.mid(1);
        else if (link.startsWith(QLatin1Char('~')))
            return std::unexpected(QStringLiteral("Mivel can't tell whose home folder %1 means.").arg(link.section(QLatin1Char('/'), 0, 0)));
        path = QDir::cleanPath(path);
        if (const QString refused = fileRefusal(path); !refused.isEmpty())
            return std::unexpected(refused);
        return Target{Target::Kind::File, QUrl::fromLocalFile(path), path};
    }
    if (link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid())
            return std::unexpected(QStringLiteral("That link isn't a valid address."));
        return Target{Target::Kind::Address, url, {}};
    }
    if (!isDesktopId(link))
        return std::unexpected(QStringLiteral("“%1” isn't a link Mivel can open.").arg(link));
    return Target{Target::Kind::Application, {}, link};
}

LinkOpener::LinkOpener(DesktopOpener &desktop)
    : m_desktop(desktop)
{
}

std::expected<void, QString> LinkOpener::open(const QString &text) const
{
    return open(text, QDir::homePath());
}

std::expected<void, QString> LinkOpener::open(const QString &text, const QString &home) const
{
    const auto found = target(text, home);
    if (!found)
        return std::unexpected(found.error());
    switch (found->kind) {
    case Target::Kind::HealthDashboard:
        if (!m_health)
            return std::unexpected(QStringLiteral("The dashboard isn't available."));
        m_health();
        return {};
    case Target::Kind::AppLink:
        if (!m_appLinks)
            return std::unexpected(refusedScheme(found->url.scheme()));
        m_appLinks(found->url);
        return {};
    case Target::Kind::Address:
    case Target::Kind::File:
        if (!m_desktop.openUrl(found->url))
            return std::unexpected(QStringLiteral("Couldn't open %1.").arg(found->url.toDisplayString()));
        return {};
    case Target::Kind::Application:
        // Not installed: nothing happens, as with any app link to a missing app.
        if (m_desktop.hasApplication(found->value))
            m_desktop.launchApplication(found->value);
        return {};
    }
    return {};
}

} // namespace mivel
