#include "promises/promisefinder.h"

#include "memory/memorystore.h"
#include "promises/promisereader.h"

#include <QCoro/QCoroFuture>
#include <QUrl>

namespace mivel::promises {

namespace {

struct Site {
    const char *host;
    const char *path; // empty: any page of the host
};

// Gmail, Outlook (personal and work), WhatsApp Web, Slack, Teams (work and personal), Telegram
// Web, Discord's channels, Google Messages, LinkedIn's messaging.
constexpr Site kSites[] = {
    {"mail.google.com", ""},     {"outlook.live.com", ""},   {"outlook.office.com", ""},
    {"web.whatsapp.com", ""},    {"app.slack.com", ""},      {"teams.microsoft.com", ""},
    {"teams.live.com", ""},      {"web.telegram.org", ""},   {"discord.com", "/channels"},
    {"messages.google.com", "/web"}, {"www.linkedin.com", "/messaging"},
};

bool pathStarts(const QString &path, const QString &prefix)
{
    if (prefix.isEmpty())
        return true;
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

} // namespace

const QSet<QString> &conversationApps()
{
    static const QSet<QString> apps = {
        // these apps' ids on other systems, kept as data beside the desktop ids below
        QStringLiteral("com.apple.mail"), QStringLiteral("com.apple.MobileSMS"), QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("desktop.WhatsApp"), QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("com.microsoft.teams"), QStringLiteral("com.microsoft.teams2"),
        QStringLiteral("com.microsoft.Outlook"), QStringLiteral("ru.keepcoder.Telegram"),
        QStringLiteral("org.telegram.desktop"), QStringLiteral("com.hnc.Discord"),
        QStringLiteral("org.whispersystems.signal-desktop"), QStringLiteral("com.readdle.smartemail-Mac"),
        QStringLiteral("com.superhuman.electron"),
        // this app's meeting transcripts
        QStringLiteral("com.mivan.meeting"),
        // mail programs on the desktop
        QStringLiteral("thunderbird"), QStringLiteral("org.mozilla.Thunderbird"), QStringLiteral("net.thunderbird.Thunderbird"),
        QStringLiteral("org.gnome.Evolution"), QStringLiteral("evolution"), QStringLiteral("org.gnome.Geary"),
        QStringLiteral("org.kde.kmail2"),
        // text messages
        QStringLiteral("sm.puri.Chatty"), QStringLiteral("org.kde.kdeconnect.sms"),
        // chat programs as their packages name them
        QStringLiteral("slack"), QStringLiteral("com.slack.Slack"), QStringLiteral("telegram-desktop"),
        QStringLiteral("org.telegram.desktop.desktop"), QStringLiteral("discord"), QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("signal-desktop"), QStringLiteral("org.signal.Signal"), QStringLiteral("teams-for-linux"),
        QStringLiteral("com.github.IsmaelMartinez.teams_for_linux"), QStringLiteral("whatsapp-for-linux"),
        QStringLiteral("com.github.eneshecan.WhatsAppForLinux"),
    };
    return apps;
}

bool isConversationSite(const QString &url)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    const QString host = address.host().toLower();
    const QString path = address.path();
    for (const Site &site : kSites)
        if (host == QLatin1String(site.host) && pathStarts(path, QLatin1String(site.path)))
            return true;
    return false;
}

bool isConversation(const MemoryHit &hit)
{
    if (conversationApps().contains(hit.desktopId))
        return true;
    return hit.url && isConversationSite(*hit.url);
}

QString promiseUserName(const QString &profileName, const QString &accountName)
{
    if (!profileName.isEmpty())
        return profileName;
    if (!accountName.trimmed().isEmpty())
        return accountName.trimmed();
    return QStringLiteral("the user");
}

QString legacyKey(const QString &line)
{
    return brief::promiseKey(line, QString()).chopped(1);
}

std::function<QCoro::Task<QList<ScreenText>>(QDateTime, int, std::function<bool(const MemoryHit &)>)>
memoryScreens(MemoryStore *memory)
{
    if (!memory)
        return {};
    return [memory](QDateTime since, int limit,
                    std::function<bool(const MemoryHit &)> accept) -> QCoro::Task<QList<ScreenText>> {
        const MemoryResult<QList<ScreenText>> found = co_await memory->recentScreens(since, limit, std::move(accept));
        co_return found ? *found : QList<ScreenText>();
    };
}

QCoro::Task<QList<brief::Promise>> find(QDateTime since, FinderServices services, std::chrono::milliseconds budget)
{
    if (!services.screens || !services.reader || !services.marks || (services.enabled && !services.enabled()))
        co_return QList<brief::Promise>();
    const QString name = services.userName ? services.userName() : promiseUserName({}, {});
    const QDateTime now = services.now();
    const QDateTime start = std::max(since, now.addSecs(-kLookBackSeconds));
    const QList<ScreenText> screens = co_await services.screens(start, kMostConversations, &isConversation);

    struct Line {
        QString line;
        MemoryHit hit;
        QString text;
    };
    QList<Line> lines;
    for (const ScreenText &screen : screens) {
        const QStringList found = co_await services.reader->conversationPromises(screen.text, name, budget);
        for (const QString &line : found)
            lines << Line{line, screen.hit, screen.text};
    }

    const PromiseMarkReader &marks = *services.marks;
    const double bar = marks.confidenceBar(now);
    const std::map<QString, QString> stored = services.reader->storedTwins();
    QList<Candidate> candidates;
    for (const Line &l : std::as_const(lines)) {
        brief::Promise promise;
        promise.text = brief::stripTimestamp(l.line);
        promise.source = l.hit.app;
        if (!l.hit.title.isEmpty())
            promise.source += QStringLiteral(" · ") + l.hit.title;
        promise.at = l.hit.at;
        promise.to = brief::personFromTitle(l.hit.title);
        promise.app = l.hit.app;
        promise.bundleID = l.hit.desktopId;
        promise.url = l.hit.url;
        promise.excerpt = brief::promiseExcerpt(promise.text, l.text, 6, 10);
        promise.author = name;
        promise.confidence = FindingConfidence::High;

        const QString key = brief::promiseKey(promise.text, promise.to);
        const QString legacy = legacyKey(promise.text);
        if (marks.isPromiseSettled(key, legacy, promise.at))
            continue;
        if (marks.isPlaceMuted(promise.app + QLatin1Char('|') + promise.source))
            continue;
        QString reached = key;
        for (int step = 0; step < 8; ++step) {
            const auto next = stored.find(reached);
            if (next == stored.end())
                break;
            reached = next->second;
        }
        if (reached != key && marks.isPromiseSettled(reached, reached, promise.at))
            continue;
        candidates << Candidate{promise, 0.8, marks.isPromiseConfirmed(key, legacy, promise.at)};
    }

    candidates = mergeNearDuplicates(std::move(candidates));
    QList<brief::Promise> asked;
    for (const Candidate &c : std::as_const(candidates))
        asked << c.promise;
    std::map<QString, Reading> readings;
    if (!asked.isEmpty())
        readings = co_await services.reader->readAll(asked, name, budget);
    QList<brief::Promise> read;
    for (const Candidate &c : std::as_const(candidates))
        if (std::optional<brief::Promise> p = applyReading(c, readings, bar))
            read << *p;
    std::map<QString, QString> twins;
    if (read.size() > 1)
        twins = co_await services.reader->findTwins(read, name, budget);
    co_return uniqueByTask(mergeTwins(read, twins));
}

} // namespace mivel::promises
