#pragma once

// The tabs of the Chromium-family browsers (Chromium, Chrome, Brave, Edge, Vivaldi) through
// their DevTools protocol, which a browser serves on loopback when it was started with
// --remote-debugging-port: the tab list (/json/list), closing a tab (/json/close/<id>) and a
// page's rendered text (Runtime.evaluate of document.body.innerText over the tab's WebSocket).
// A browser that serves no debug port can't be reached: Mivel says so. Pages are also read by
// download, http and https only, with a size cap and the status checked; an address that isn't
// one of the user's open tabs is read only when it is public: every address its host resolves
// to, and every address a redirect leads to, must be a public one (never loopback, link-local,
// private, shared or reserved ranges). And the three tools over them: "browser_tabs",
// "close_tabs" (asks first, naming each tab it will close, and closes only those; undone by
// opening the pages again) and "read_page".

#include "agent/tools/mivantool.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace mivel {

// A browser that serves the DevTools protocol on a loopback port.
struct DevToolsBrowser {
    QString name;      // "Chromium"
    QString desktopId; // "chromium": opens pages again on undo
    quint16 port = 0;
    bool operator==(const DevToolsBrowser &) const = default;
};

struct BrowserTab {
    QString browser;  // the browser's name
    QString bundleID; // the browser's desktop-file id
    quint16 port = 0; // its DevTools port
    QString id;       // the tab's DevTools target id
    int window = 1;   // the DevTools list has no windows: every tab counts as window 1
    int index = 0;    // from 1, in the browser's list order
    QString title;
    QString url;
    bool operator==(const BrowserTab &) const = default;
};

class BrowserTabs
{
public:
    static constexpr qsizetype kPageBytes = 4 * 1024 * 1024; // the most a download reads
    static constexpr auto kTimeLimit = std::chrono::seconds(20);

    static constexpr int kMaxRedirects = 5;
    static constexpr auto kLookupTime = std::chrono::seconds(10);

    // Whether a page may be downloaded from an address.
    using AddressCheck = std::function<bool(const QHostAddress &)>;

    // `configFolder`: where the browsers keep their profiles ($XDG_CONFIG_HOME); each running
    // with a debug port writes "DevToolsActivePort" into its profile there. `extra`: browsers
    // known by port (tests). `network` (may be null: one of its own) must outlive this object.
    // `allowed`: which addresses pages are downloaded from; none given: isPublicAddress.
    BrowserTabs(QString configFolder, QList<DevToolsBrowser> extra = {}, QNetworkAccessManager *network = nullptr,
                AddressCheck allowed = {});

    // An address on the public internet: not unspecified, loopback, link-local, private
    // (10/8, 172.16/12, 192.168/16, fc00::/7), shared (100.64/10), documentation, benchmark,
    // multicast, reserved or broadcast; IPv4 inside IPv6 (mapped, NAT64, 6to4) by its IPv4 part.
    [[nodiscard]] static bool isPublicAddress(const QHostAddress &address);
    ~BrowserTabs();

    // The browsers whose debug port file names a port, and the extra ones.
    [[nodiscard]] QList<DevToolsBrowser> browsers() const;

    // Every page tab of every browser that answers; an error when none serves a debug port.
    [[nodiscard]] QCoro::Task<std::expected<QList<BrowserTab>, QString>> all();
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> close(BrowserTab tab);
    // The text the tab shows (document.body.innerText).
    [[nodiscard]] QCoro::Task<std::expected<QString, QString>> pageText(BrowserTab tab);
    // A page's text by download: http and https only, a 2xx answer, at most kPageBytes. Its
    // host and every redirect's must resolve to allowed addresses only; `usersTab` (the address
    // of a tab the user has open) lets the first host and redirects within its origin through.
    // Redirects never go from https to http, and at most kMaxRedirects are followed.
    [[nodiscard]] QCoro::Task<std::expected<QString, QString>> fetchText(QUrl url, bool usersTab = false);

    [[nodiscard]] static QString plainText(QString html);
    // What close_tabs closes: later tabs with a URL seen before ("duplicates"), then the tabs
    // whose title or URL contains "matching", each once, in listing order.
    [[nodiscard]] static QList<BrowserTab> toClose(const ToolArguments &arguments, const QList<BrowserTab> &tabs);
    // How close_tabs names a tab in its question: "<title> — <address>".
    [[nodiscard]] static QString tabLine(const BrowserTab &tab);

private:
    // Why `url`'s host may not be read, or none when every address it resolves to is allowed.
    [[nodiscard]] QCoro::Task<std::optional<QString>> refusal(QUrl url);

    AddressCheck m_allowed;
    QString m_configFolder;
    QList<DevToolsBrowser> m_extra;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager *m_network;
};

class BrowserTabsTool final : public MivanTool
{
public:
    explicit BrowserTabsTool(std::shared_ptr<BrowserTabs> tabs);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    std::shared_ptr<BrowserTabs> m_tabs;
};

class CloseTabsTool final : public MivanTool
{
public:
    explicit CloseTabsTool(std::shared_ptr<BrowserTabs> tabs);
    QJsonObject schema() const override;
    // Lists the tabs that will close, read from the browsers now; nothing to close is an error.
    QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>> confirmationFor(ToolArguments arguments) const override;
    // Closes only tabs the approved question listed, never one that came up since.
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    std::shared_ptr<BrowserTabs> m_tabs;
};

class ReadPageTool final : public MivanTool
{
public:
    static constexpr qsizetype kMaxCharacters = 30000;
    explicit ReadPageTool(std::shared_ptr<BrowserTabs> tabs);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    std::shared_ptr<BrowserTabs> m_tabs;
};

} // namespace mivel
