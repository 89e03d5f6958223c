#pragma once

// The tabs of the Chromium-family browsers (Chromium, Chrome, Brave, Edge, Vivaldi) through
// their DevTools protocol, which a browser serves on loopback when it was started with
// --remote-debugging-port: the tab list (/json/list), closing a tab (/json/close/<id>) and a
// page's rendered text (Runtime.evaluate of document.body.innerText over the tab's WebSocket).
// A browser that serves no debug port can't be reached: Mivel says so. Pages are also read by
// download, http and https only, with a size cap and the status checked. And the three tools
// over them: "browser_tabs", "close_tabs" (asks first; undone by opening the pages again) and
// "read_page".

#include "agent/tools/mivantool.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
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

    // `configFolder`: where the browsers keep their profiles ($XDG_CONFIG_HOME); each running
    // with a debug port writes "DevToolsActivePort" into its profile there. `extra`: browsers
    // known by port (tests). `network` (may be null: one of its own) must outlive this object.
    BrowserTabs(QString configFolder, QList<DevToolsBrowser> extra = {}, QNetworkAccessManager *network = nullptr);
    ~BrowserTabs();

    // The browsers whose debug port file names a port, and the extra ones.
    [[nodiscard]] QList<DevToolsBrowser> browsers() const;

    // Every page tab of every browser that answers; an error when none serves a debug port.
    [[nodiscard]] QCoro::Task<std::expected<QList<BrowserTab>, QString>> all();
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> close(BrowserTab tab);
    // The text the tab shows (document.body.innerText).
    [[nodiscard]] QCoro::Task<std::expected<QString, QString>> pageText(BrowserTab tab);
    // A page's text by download: http and https only, a 2xx answer, at most kPageBytes.
    [[nodiscard]] QCoro::Task<std::expected<QString, QString>> fetchText(QUrl url);

    [[nodiscard]] static QString plainText(QString html);
    // What close_tabs closes: later tabs with a URL seen before ("duplicates"), then the tabs
    // whose title or URL contains "matching", each once, in listing order.
    [[nodiscard]] static QList<BrowserTab> toClose(const ToolArguments &arguments, const QList<BrowserTab> &tabs);

private:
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
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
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
