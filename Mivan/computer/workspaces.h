#pragma once

// Workspaces: named snapshots of what is open (the apps showing, up to six windows of each with
// the document it was opened with and the window's frame, and browser tabs), kept together in
// "workspaces.json" in the data folder, and the two tools over them: "save_workspace" and
// "open_workspace".

#include "agent/tools/mivantool.h"
#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class AppOpener;
class WindowControl;
struct RunningApp;

struct Workspace {
    // One saved window, or one app saved without windows.
    struct Window {
        QString app;      // the app's name; may be empty
        QString bundleID; // the app's desktop-file id; may be empty
        std::optional<QString> document;  // a file the app was opened with
        std::optional<QList<double>> frame; // x, y, width, height: the outer frame, screen pixels from the top-left
        bool operator==(const Window &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("app", &Window::app), json::field("bundleID", &Window::bundleID),
                              json::field("document", &Window::document), json::field("frame", &Window::frame)};
        }
    };

    QString name;
    QList<Window> windows;
    QStringList tabs; // web addresses of the browser's open tabs
    QDateTime saved;  // written as seconds since 2001-01-01 UTC
    bool operator==(const Workspace &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("name", &Workspace::name), json::field("windows", &Workspace::windows),
                          json::field("tabs", &Workspace::tabs), json::field("saved", &Workspace::saved)};
    }

    [[nodiscard]] QStringList appNames() const; // distinct, in first-seen order
};

// The saved workspaces, oldest first. A file that doesn't decode is moved aside (never written
// over) and the list starts empty; saves are whole, atomic and one at a time.
class WorkspaceStore
{
public:
    static constexpr int kWindowsPerApp = 6;

    // `file`: "workspaces.json" in the data folder.
    explicit WorkspaceStore(QString file);

    [[nodiscard]] QList<Workspace> all() const;
    // Replaces any workspace of the same name (ignoring case) and puts this one last; the error
    // says why the file could not be written (the list in the file is then as it was).
    std::expected<void, QString> save(Workspace workspace);

    // The first with this name ignoring case, else the first whose name contains it.
    [[nodiscard]] std::optional<Workspace> find(const QString &name) const;

private:
    PrivateStore<QList<Workspace>> m_store;
};

// The windows of one app as a workspace keeps them: up to six, each with its frame and a
// document from the files the app was started with; an app without windows as one bare entry.
[[nodiscard]] QList<Workspace::Window> captureApp(const RunningApp &app);

// The files named on a process's command line (regular files that exist), in order.
[[nodiscard]] QStringList processDocuments(qint32 pid);

// The browser's open tabs' web addresses; none when the browser can't be reached.
using TabReader = std::function<QCoro::Task<std::optional<QStringList>>()>;

class SaveWorkspaceTool final : public MivanTool
{
public:
    // `tabs` may be empty: no browser tabs are saved.
    SaveWorkspaceTool(std::shared_ptr<WorkspaceStore> store, WindowControl *windows, qint32 ownPid, TabReader tabs);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    std::shared_ptr<WorkspaceStore> m_store;
    WindowControl *m_windows;
    qint32 m_ownPid;
    TabReader m_tabs;
};

class OpenWorkspaceTool final : public MivanTool
{
public:
    // `settle`: how long the reopened apps get to show their windows before they are put back in place.
    OpenWorkspaceTool(std::shared_ptr<WorkspaceStore> store, WindowControl *windows, AppOpener &opener, qint32 ownPid,
                      std::chrono::milliseconds settle);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    // The row that lists a workspace.
    [[nodiscard]] static Card::ListCard::Row row(const Workspace &workspace, const QDateTime &now);

private:
    void restoreFrames(const Workspace &workspace) const;

    std::shared_ptr<WorkspaceStore> m_store;
    WindowControl *m_windows;
    AppOpener &m_opener;
    qint32 m_ownPid;
    std::chrono::milliseconds m_settle;
};

} // namespace mivel
