#include "proactive/distractions.h"

#include <QUrl>

namespace mivel {

const QStringList &defaultDistractions()
{
    static const QStringList list{
        QStringLiteral("youtube.com"),   QStringLiteral("x.com"),       QStringLiteral("twitter.com"),
        QStringLiteral("instagram.com"), QStringLiteral("facebook.com"), QStringLiteral("reddit.com"),
        QStringLiteral("tiktok.com"),    QStringLiteral("netflix.com"),  QStringLiteral("news.ycombinator.com"),
        QStringLiteral("discord"),       QStringLiteral("com.discordapp.Discord")};
    return list;
}

namespace {

// The host Qt reads from the address (lower-cased by Qt); none when there is no valid one.
std::optional<QString> parsedHost(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return parsed.host();
}

} // namespace

std::optional<QString> writtenHost(const QString &url)
{
    const std::optional<QString> host = parsedHost(url);
    if (!host)
        return std::nullopt;
    // Qt gives the host in lower case; the address's own spelling sits between "//" and the
    // path, after any user part and before any port.
    const qsizetype scheme = url.indexOf(QLatin1String("//"));
    if (scheme >= 0) {
        qsizetype end = scheme + 2;
        while (end < url.size() && url[end] != QLatin1Char('/') && url[end] != QLatin1Char('?')
               && url[end] != QLatin1Char('#'))
            ++end;
        QString authority = url.mid(scheme + 2, end - scheme - 2);
        if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
            authority = authority.mid(at + 1);
        if (!authority.startsWith(QLatin1Char('['))) {
            if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0)
                authority.truncate(colon);
        }
        // Only the same name in other letter case; anything Qt rewrote more (an encoded or
        // international name, or a letter that only folds to another, "ſ" for "s") is named as
        // Qt reads it. Qt's host is lower case, so the written name must lower-case to it.
        if (authority.toLower() == *host)
            return authority;
    }
    return host;
}

bool isDistraction(const QString &appId, const std::optional<QString> &url, const QStringList &list)
{
    if (!appId.isEmpty() && list.contains(appId))
        return true;
    if (!url)
        return false;
    const std::optional<QString> parsed = parsedHost(*url);
    if (!parsed)
        return false;
    QString host = parsed->toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    for (const QString &entry : list) {
        if (entry.isEmpty())
            continue;
        if (host == entry || host.endsWith(QLatin1Char('.') + entry))
            return true;
    }
    return false;
}

} // namespace mivel
