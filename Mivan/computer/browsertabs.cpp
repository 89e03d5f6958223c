#include "computer/browsertabs.h"

#include "agent/tools/toolarguments.h"
#include "app/devtoolsanswers.h"
#include "app/httpexchange.h"
#include "app/undojournal.h"
#include "platform/signalwait.h"

#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr auto kDevToolsTime = 5s;

struct KnownBrowser {
    const char *name;
    const char *desktopId;
    const char *profile; // under the configuration folder
};

constexpr KnownBrowser kKnown[] = {
    {"Chromium", "chromium", "chromium"},
    {"Google Chrome", "google-chrome", "google-chrome"},
    {"Brave", "brave-browser", "BraveSoftware/Brave-Browser"},
    {"Microsoft Edge", "microsoft-edge", "microsoft-edge"},
    {"Vivaldi", "vivaldi-stable", "vivaldi"},
};

const QString kNoBrowser = QStringLiteral(
    "Mivel can't see the browser's tabs: no browser lets it. Start Chromium (or Chrome, Brave, Edge, Vivaldi) "
    "with --remote-debugging-port=9222 to allow it.");

QUrl devToolsUrl(quint16 port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    return url;
}

bool isWebPage(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// A DevTools target id as it may go into a path: letters, digits and "-" only.
bool isTargetId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

QJsonObject stringProperty(const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

QString hostOf(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() ? url.host() : text;
}

bool containsText(const BrowserTab &tab, const QString &text)
{
    return tab.title.contains(text, Qt::CaseInsensitive) || tab.url.contains(text, Qt::CaseInsensitive);
}

// Whether an IPv4 address, as a number, is a public one.
bool isPublicIPv4(quint32 a)
{
    struct Range {
        quint32 base;
        int bits;
    };
    static constexpr Range kNotPublic[] = {
        {0x00000000, 8},  // "this" network
        {0x0a000000, 8},  // private
        {0x64400000, 10}, // shared (carrier-grade NAT)
        {0x7f000000, 8},  // loopback
        {0xa9fe0000, 16}, // link-local, cloud metadata
        {0xac100000, 12}, // private
        {0xc0000000, 24}, // protocol assignments
        {0xc0000200, 24}, // documentation
        {0xc0586300, 24}, // 6to4 relay
        {0xc0a80000, 16}, // private
        {0xc6120000, 15}, // benchmarking
        {0xc6336400, 24}, // documentation
        {0xcb007100, 24}, // documentation
        {0xe0000000, 4},  // multicast
        {0xf0000000, 4},  // reserved, broadcast
    };
    for (const Range &range : kNotPublic)
        if ((a >> (32 - range.bits)) == (range.base >> (32 - range.bits)))
            return false;
    return true;
}

} // namespace

bool BrowserTabs::isPublicAddress(const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isPublicIPv4(address.toIPv4Address());
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const auto at = [&](int i) { return quint8(bytes[i]); };
    const auto ipv4At = [&](int i) {
        return (quint32(at(i)) << 24) | (quint32(at(i + 1)) << 16) | (quint32(at(i + 2)) << 8) | quint32(at(i + 3));
    };
    bool zeroTo10 = true;
    for (int i = 0; i < 10; ++i)
        zeroTo10 = zeroTo10 && at(i) == 0;
    if (zeroTo10 && at(10) == 0xff && at(11) == 0xff) // IPv4-mapped
        return isPublicIPv4(ipv4At(12));
    if (at(0) == 0x00 && at(1) == 0x64 && at(2) == 0xff && at(3) == 0x9b) // NAT64
        return isPublicIPv4(ipv4At(12));
    if (at(0) == 0x20 && at(1) == 0x02) // 6to4
        return isPublicIPv4(ipv4At(2));
    if (at(0) == 0x20 && at(1) == 0x01 && at(2) == 0x0d && at(3) == 0xb8) // documentation
        return false;
    // Only global unicast (2000::/3) is public: this leaves out ::, ::1, unique local, link-local,
    // site-local and multicast.
    return (at(0) & 0xe0) == 0x20;
}

BrowserTabs::BrowserTabs(QString configFolder, QList<DevToolsBrowser> extra, QNetworkAccessManager *network,
                         AddressCheck allowed)
    : m_allowed(allowed ? std::move(allowed) : AddressCheck(&BrowserTabs::isPublicAddress))
    , m_configFolder(std::move(configFolder))
    , m_extra(std::move(extra))
    , m_ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>())
    , m_network(network ? network : m_ownNetwork.get())
{
}

BrowserTabs::~BrowserTabs() = default;

QList<DevToolsBrowser> BrowserTabs::browsers() const
{
    QList<DevToolsBrowser> list;
    if (!m_configFolder.isEmpty()) {
        for (const KnownBrowser &known : kKnown) {
            QFile file(m_configFolder + QLatin1Char('/') + QLatin1String(known.profile) + QStringLiteral("/DevToolsActivePort"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (const std::optional<int> port = devtools::activePort(file.read(devtools::kActivePortBytes)))
                list << DevToolsBrowser{QLatin1String(known.name), QLatin1String(known.desktopId), quint16(*port)};
        }
    }
    return list + m_extra;
}

QCoro::Task<std::expected<QList<BrowserTab>, QString>> BrowserTabs::all()
{
    const QList<DevToolsBrowser> known = browsers();
    if (known.isEmpty())
        co_return std::unexpected(kNoBrowser);
    QList<BrowserTab> tabs;
    bool answered = false;
    for (const DevToolsBrowser &browser : known) {
        HttpRequest request;
        request.url = devToolsUrl(browser.port, QStringLiteral("/json/list"));
        request.deadline = kDevToolsTime;
        request.maxBody = kPageBytes;
        auto answer = co_await httpFetch(m_network, request);
        // A browser that doesn't answer is passed over; the others still count.
        if (!answer || !answer->isSuccess())
            continue;
        const std::optional<QList<devtools::Page>> pages = devtools::pagesFromList(answer->body);
        if (!pages)
            continue;
        answered = true;
        int index = 0;
        for (const devtools::Page &page : *pages) {
            BrowserTab tab;
            tab.browser = browser.name;
            tab.bundleID = browser.desktopId;
            tab.port = browser.port;
            tab.id = page.id;
            tab.index = ++index;
            tab.title = page.title;
            tab.url = page.url.value_or(QString());
            if (isTargetId(tab.id))
                tabs << tab;
        }
    }
    if (!answered)
        co_return std::unexpected(QStringLiteral("The browser's debug port doesn't answer, so Mivel can't see its tabs."));
    co_return tabs;
}

QCoro::Task<std::expected<void, QString>> BrowserTabs::close(BrowserTab tab)
{
    if (!isTargetId(tab.id))
        co_return std::unexpected(QStringLiteral("That tab can't be named to the browser."));
    HttpRequest request;
    request.url = devToolsUrl(tab.port, QStringLiteral("/json/close/") + tab.id);
    request.deadline = kDevToolsTime;
    auto answer = co_await httpFetch(m_network, request);
    if (!answer)
        co_return std::unexpected(answer.error().message());
    if (!answer->isSuccess())
        co_return std::unexpected(QStringLiteral("%1 didn't close the tab \"%2\".").arg(tab.browser, tab.title));
    co_return std::expected<void, QString>{};
}

QCoro::Task<std::expected<QString, QString>> BrowserTabs::pageText(BrowserTab tab)
{
    if (!isTargetId(tab.id))
        co_return std::unexpected(QStringLiteral("That tab can't be named to the browser."));
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(tab.port);
    url.setPath(QStringLiteral("/devtools/page/") + tab.id);

    // The coroutine resumes inside the socket's own signals, where the socket must not be
    // destroyed: it is silenced and left to the event loop to delete.
    struct Later {
        void operator()(QWebSocket *socket) const
        {
            socket->disconnect();
            socket->deleteLater();
        }
    };
    const std::unique_ptr<QWebSocket, Later> owned(new QWebSocket);
    QWebSocket &socket = *owned;
    auto messages = std::make_shared<std::deque<QString>>();
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                     [messages](const QString &message) { messages->push_back(message); });
    {
        SignalWait opened(kDevToolsTime);
        opened.on(&socket, &QWebSocket::connected).on(&socket, &QWebSocket::disconnected);
        opened.startWith([&socket, url] { socket.open(url); });
        co_await opened;
    }
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return std::unexpected(QStringLiteral("%1 didn't let Mivel read the tab.").arg(tab.browser));
    constexpr int kTextCall = 1;
    const QJsonObject call{{QStringLiteral("id"), kTextCall},
                           {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                           {QStringLiteral("params"),
                            QJsonObject{{QStringLiteral("expression"), QStringLiteral("document.body.innerText")},
                                        {QStringLiteral("returnByValue"), true}}}};
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kDevToolsTime);
    while (true) {
        while (!messages->empty()) {
            const std::optional<devtools::Evaluated> reply = devtools::evaluateReply(messages->front(), kTextCall);
            messages->pop_front();
            if (!reply)
                continue; // an event, not our answer
            if (reply->failed)
                co_return std::unexpected(QStringLiteral("The page's text couldn't be read in %1.").arg(tab.browser));
            co_return reply->value;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || socket.state() != QAbstractSocket::ConnectedState)
            co_return std::unexpected(QStringLiteral("%1 didn't answer about the tab's text.").arg(tab.browser));
        SignalWait next(left);
        next.on(&socket, &QWebSocket::textMessageReceived).on(&socket, &QWebSocket::disconnected);
        co_await next;
    }
}

QCoro::Task<std::optional<QString>> BrowserTabs::refusal(QUrl url)
{
    const QString host = url.host();
    const QString refused = QStringLiteral("Mivel reads only public web pages and your open tabs, and %1 isn't one.").arg(host);
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        addresses << literal;
    } else {
        // The host's name is looked up here: a name can stand for a private address too.
        QFuture<QHostInfo> lookup = QtConcurrent::run([host] { return QHostInfo::fromName(host); });
        QFutureWatcher<QHostInfo> watcher;
        watcher.setFuture(lookup);
        if (!lookup.isFinished()) {
            SignalWait finished(kLookupTime);
            finished.on(&watcher, &QFutureWatcherBase::finished);
            co_await finished;
        }
        if (!lookup.isFinished())
            co_return QStringLiteral("Mivel couldn't look up %1 in time.").arg(host);
        const QHostInfo info = lookup.result();
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            co_return QStringLiteral("There's no site at %1.").arg(host);
        addresses = info.addresses();
    }
    for (const QHostAddress &address : std::as_const(addresses))
        if (!m_allowed(address))
            co_return refused;
    co_return std::nullopt;
}

QCoro::Task<std::expected<QString, QString>> BrowserTabs::fetchText(QUrl url, bool usersTab)
{
    if (!isWebPage(url))
        co_return std::unexpected(QStringLiteral("Mivel reads only web pages (http and https addresses)."));
    const QUrl first = url;
    const auto sameOrigin = [&first](const QUrl &other) {
        return other.scheme() == first.scheme() && other.host() == first.host()
            && other.port(other.scheme() == QLatin1String("https") ? 443 : 80)
                   == first.port(first.scheme() == QLatin1String("https") ? 443 : 80);
    };
    // Redirects are followed here, one at a time, so that each address is checked before it is
    // asked for.
    for (int hop = 0;; ++hop) {
        if (!(usersTab && sameOrigin(url))) {
            if (const std::optional<QString> why = co_await refusal(url))
                co_return std::unexpected(*why);
        }
        HttpRequest request;
        request.url = url;
        request.deadline = kTimeLimit;
        request.maxBody = kPageBytes;
        request.redirects = HttpRequest::Redirects::None;
        request.headers = {{QByteArray("User-Agent"), QByteArray("Mozilla/5.0 (X11; Linux) Mivel")}};
        auto answer = co_await httpFetch(m_network, request);
        if (!answer)
            co_return std::unexpected(answer.error().message());
        const std::optional<QByteArray> location = answer->header("Location");
        if (answer->status >= 300 && answer->status <= 399 && location) {
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(*location)));
            if (hop + 1 > kMaxRedirects)
                co_return std::unexpected(QStringLiteral("%1 sent Mivel through too many redirects.").arg(first.host()));
            if (!isWebPage(next) || (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")))
                co_return std::unexpected(
                    QStringLiteral("%1 redirected to an address Mivel doesn't follow.").arg(url.host()));
            url = next;
            continue;
        }
        if (!answer->isSuccess())
            co_return std::unexpected(QStringLiteral("%1 answered with HTTP status %2, not the page.")
                                          .arg(url.host())
                                          .arg(answer->status));
        co_return plainText(QString::fromUtf8(answer->body));
    }
}

QString BrowserTabs::plainText(QString html)
{
    using RE = QRegularExpression;
    for (const char *name : {"script", "style", "noscript", "svg"})
        html.replace(RE(QStringLiteral("<%1[\\s\\S]*?</%1>").arg(QLatin1String(name)), RE::CaseInsensitiveOption),
                     QStringLiteral(" "));
    html.replace(RE(QStringLiteral("<(br|/p|/div|/li|/h[1-6])[^>]*>"), RE::CaseInsensitiveOption), QStringLiteral("\n"));
    html.replace(RE(QStringLiteral("<[^>]+>")), QStringLiteral(" "));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&")); // last: "&amp;lt;" stays "&lt;"
    html.replace(RE(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    html.replace(RE(QStringLiteral("\\n\\s*\\n+")), QStringLiteral("\n\n"));
    return html.trimmed();
}

QList<BrowserTab> BrowserTabs::toClose(const ToolArguments &arguments, const QList<BrowserTab> &tabs)
{
    QList<BrowserTab> list;
    if (boolArg(QStringLiteral("duplicates"), arguments).value_or(false)) {
        QSet<QString> seen;
        for (const BrowserTab &tab : tabs) {
            if (seen.contains(tab.url))
                list << tab;
            seen.insert(tab.url);
        }
    }
    if (const std::optional<QString> matching = stringArg(QStringLiteral("matching"), arguments)) {
        for (const BrowserTab &tab : tabs)
            if (containsText(tab, *matching) && !list.contains(tab))
                list << tab;
    }
    return list;
}

QString BrowserTabs::tabLine(const BrowserTab &tab)
{
    return tab.title.isEmpty() ? tab.url : QString::fromUtf8("%1 \u2014 %2").arg(tab.title, tab.url);
}

// ---- browser_tabs -------------------------------------------------------------------------

BrowserTabsTool::BrowserTabsTool(std::shared_ptr<BrowserTabs> tabs)
    : MivanTool(ToolTraits{QStringLiteral("browser_tabs"),
                           QStringLiteral("The tabs open in Chromium, Chrome, Brave, Edge or Vivaldi (whichever let "
                                          "Mivel see them), with their URLs. Shown as a card."),
                           Risk::Safe, true})
    , m_tabs(std::move(tabs))
{
}

QJsonObject BrowserTabsTool::schema() const
{
    return objectSchema({{QStringLiteral("matching"), stringProperty(QStringLiteral("Only tabs whose title or URL contains this."))}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> BrowserTabsTool::run(ToolArguments arguments, ToolContext &context) const
{
    auto all = co_await m_tabs->all();
    if (!all)
        co_return std::unexpected(ToolError{all.error()});
    const std::optional<QString> matching = stringArg(QStringLiteral("matching"), arguments);
    QList<BrowserTab> kept;
    for (const BrowserTab &tab : *all)
        if (!matching || containsText(tab, *matching))
            kept << tab;
    QHash<QString, int> byUrl;
    for (const BrowserTab &tab : kept)
        byUrl[tab.url] += 1;
    int duplicates = 0;
    for (int count : std::as_const(byUrl))
        duplicates += count - 1;

    Card::ListCard list;
    list.title = QStringLiteral("%1 tabs").arg(kept.size());
    list.subtitle = duplicates > 0 ? QStringLiteral("%1 duplicates").arg(duplicates) : QString();
    list.symbol = QStringLiteral("safari");
    QJsonArray rows;
    for (const BrowserTab &tab : kept) {
        Card::ListCard::Row row;
        row.title = tab.title.isEmpty() ? tab.url : tab.title;
        row.subtitle = hostOf(tab.url);
        row.trailing = tab.browser;
        row.icon.value = Card::ListCard::Icon::App{tab.bundleID};
        row.open = tab.url;
        list.rows << row;
        rows.append(QJsonObject{{QStringLiteral("browser"), tab.browser},
                                {QStringLiteral("window"), tab.window},
                                {QStringLiteral("tab"), tab.index},
                                {QStringLiteral("title"), tab.title},
                                {QStringLiteral("url"), tab.url}});
    }
    if (context.showsCards()) {
        Card card{list};
        co_await context.show(std::move(card));
    }
    const QJsonObject reply{{QStringLiteral("tabs"), rows}, {QStringLiteral("duplicates"), duplicates}};
    co_return jsonReply(reply);
}

// ---- close_tabs ---------------------------------------------------------------------------

CloseTabsTool::CloseTabsTool(std::shared_ptr<BrowserTabs> tabs)
    : MivanTool(ToolTraits{QStringLiteral("close_tabs"),
                           QStringLiteral("Close browser tabs: all duplicates (keeps one of each), or the tabs whose "
                                          "URL or title contains given text. Asks first."),
                           Risk::Change, false})
    , m_tabs(std::move(tabs))
{
}

QJsonObject CloseTabsTool::schema() const
{
    return objectSchema({{QStringLiteral("duplicates"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
                         {QStringLiteral("matching"), stringProperty()}});
}

QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>> CloseTabsTool::confirmationFor(ToolArguments arguments) const
{
    const bool duplicates = boolArg(QStringLiteral("duplicates"), arguments).value_or(false);
    const std::optional<QString> matching = stringArg(QStringLiteral("matching"), arguments);
    if (!duplicates && !matching)
        co_return std::unexpected(ToolError{QStringLiteral("Say which tabs: duplicates, or text their title or address contains.")});
    auto all = co_await m_tabs->all();
    if (!all)
        co_return std::unexpected(ToolError{all.error()});
    const QList<BrowserTab> list = BrowserTabs::toClose(arguments, *all);
    if (list.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("No open tab is a duplicate or matches that, so none was closed.")});
    ConfirmRequest request;
    request.title = list.size() == 1 ? QStringLiteral("Close 1 tab?") : QStringLiteral("Close %1 tabs?").arg(list.size());
    request.detail = QStringLiteral("You can undo this");
    for (const BrowserTab &tab : list)
        request.items << BrowserTabs::tabLine(tab);
    request.confirmLabel = QStringLiteral("Close Tabs");
    co_return std::optional<ConfirmRequest>(request);
}

QCoro::Task<std::expected<ToolReply, ToolError>> CloseTabsTool::run(ToolArguments arguments, ToolContext &context) const
{
    auto all = co_await m_tabs->all();
    if (!all)
        co_return std::unexpected(ToolError{all.error()});
    // Only what the user was shown closes: each listed line once, as many times as it was listed.
    const std::optional<ConfirmRequest> approved = context.approvedRequest();
    QStringList listed = approved ? approved->items : QStringList();
    QList<BrowserTab> list;
    for (const BrowserTab &tab : BrowserTabs::toClose(arguments, *all)) {
        const qsizetype at = listed.indexOf(BrowserTabs::tabLine(tab));
        if (at < 0)
            continue;
        listed.removeAt(at);
        list << tab;
    }
    // Within a window the highest tab number closes first, as a browser renumbers the rest.
    std::sort(list.begin(), list.end(), [](const BrowserTab &a, const BrowserTab &b) {
        return std::tuple(a.bundleID, a.port, a.window, a.index) > std::tuple(b.bundleID, b.port, b.window, b.index);
    });
    QList<BrowserTab> closed;
    QString failure;
    for (const BrowserTab &tab : list) {
        auto done = co_await m_tabs->close(tab);
        if (!done) {
            failure = done.error();
            break;
        }
        closed << tab;
    }
    const QString title = QStringLiteral("Closed %1 tab%2").arg(closed.size()).arg(closed.size() == 1 ? QString() : QStringLiteral("s"));
    std::optional<QUuid> undo;
    if (!closed.isEmpty()) {
        QList<UndoJournal::Reopen> reopen;
        for (const BrowserTab &tab : closed)
            reopen << UndoJournal::Reopen{tab.url, tab.bundleID};
        undo = context.journal().recordReopen(title, reopen);
        context.madeUndoEntry(*undo);
    }
    QStringList titles;
    QJsonArray urls;
    for (const BrowserTab &tab : closed) {
        if (titles.size() < 3)
            titles << (tab.title.isEmpty() ? tab.url : tab.title);
        urls.append(tab.url);
    }
    if (!closed.isEmpty() || failure.isEmpty()) {
        Card done{Card::Done{title, titles.join(QStringLiteral(", ")), undo, {}}};
        co_await context.show(std::move(done));
    }
    // The tabs closed before a failure stay closed, and their undo stays offered.
    if (!failure.isEmpty())
        co_return std::unexpected(ToolError{closed.isEmpty() ? failure
                                                             : QStringLiteral("%1, then: %2").arg(title, failure)});
    const QJsonObject reply{{QStringLiteral("closed"), urls}};
    co_return jsonReply(reply);
}

// ---- read_page ----------------------------------------------------------------------------

ReadPageTool::ReadPageTool(std::shared_ptr<BrowserTabs> tabs)
    : MivanTool(ToolTraits{QStringLiteral("read_page"),
                           QStringLiteral("Get the readable text of a web page: the front browser tab by default, a "
                                          "tab whose title/URL matches, or a URL (an open tab's, or a public web "
                                          "address). Use to summarize or answer questions about a page."),
                           Risk::Safe, true})
    , m_tabs(std::move(tabs))
{
}

QJsonObject ReadPageTool::schema() const
{
    return objectSchema({{QStringLiteral("matching"), stringProperty()}, {QStringLiteral("url"), stringProperty()}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ReadPageTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)context;
    auto reply = [](const QString &url, const QString &title, const QString &text) {
        const QJsonObject object{{QStringLiteral("url"), url},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("text"), text.left(kMaxCharacters)}};
        return jsonReply(object);
    };
    if (const std::optional<QString> given = stringArg(QStringLiteral("url"), arguments)) {
        const QUrl url(*given, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("No page to read.")});
        // One of the user's open tabs is read as the tab; any other address only when public.
        std::optional<BrowserTab> open;
        if (isWebPage(url) && !m_tabs->browsers().isEmpty()) {
            auto all = co_await m_tabs->all();
            for (const BrowserTab &candidate : all.value_or(QList<BrowserTab>()))
                if (QUrl(candidate.url).adjusted(QUrl::StripTrailingSlash) == url.adjusted(QUrl::StripTrailingSlash)) {
                    open = candidate;
                    break;
                }
        }
        if (!open) {
            auto text = co_await m_tabs->fetchText(url);
            if (!text)
                co_return std::unexpected(ToolError{text.error()});
            co_return reply(*given, QString(), *text);
        }
        auto shown = co_await m_tabs->pageText(*open);
        if (shown && shown->trimmed().size() > 79)
            co_return reply(open->url, open->title, *shown);
        auto fetched = co_await m_tabs->fetchText(QUrl(open->url), true);
        if (!fetched)
            co_return std::unexpected(ToolError{fetched.error()});
        co_return reply(open->url, open->title, *fetched);
    }
    auto all = co_await m_tabs->all();
    if (!all)
        co_return std::unexpected(ToolError{all.error()});
    std::optional<BrowserTab> tab;
    if (const std::optional<QString> matching = stringArg(QStringLiteral("matching"), arguments)) {
        for (const BrowserTab &candidate : *all)
            if (containsText(candidate, *matching)) {
                tab = candidate;
                break;
            }
    } else if (!all->isEmpty()) {
        tab = all->first(); // the browser lists its most recently used tab first
    }
    if (!tab)
        co_return std::unexpected(ToolError{QStringLiteral("No browser tab found.")});
    const QUrl url(tab->url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("No page to read.")});
    auto shown = co_await m_tabs->pageText(*tab);
    if (shown && shown->trimmed().size() > 79)
        co_return reply(tab->url, tab->title, *shown);
    auto fetched = co_await m_tabs->fetchText(url, true);
    if (!fetched)
        co_return std::unexpected(ToolError{fetched.error()});
    co_return reply(tab->url, tab->title, *fetched);
}

} // namespace mivel
