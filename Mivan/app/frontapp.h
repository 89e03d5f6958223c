#pragma once

#include "platform/accessibility.h"
#include "platform/desktopentries.h"
#include "platform/frontwindow.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

// What the user is looking at: the application in front, its window, its document and, in a
// file manager, the selected files. Compared field by field.
struct FrontApp {
    QString name;     // the application's name; "this app" when it has none
    QString desktopId; // its desktop-file id; empty when it has none
    qint32 pid = 0;
    std::optional<QString> windowTitle; // trimmed; none when empty or unreadable
    std::optional<QString> document;    // path of the file the window shows
    QStringList fileManagerSelection; // a file manager's selected paths, at most 20

    bool operator==(const FrontApp &) const = default;

    // One sentence for the system prompt.
    [[nodiscard]] QString describe() const;
};

// Takes FrontApp snapshots from the window system, the installed applications' desktop files
// and, where the session offers it, the accessibility tree. Nothing here fails: what can't be
// read is left out, so the panel and the prompt simply say less.
class FrontAppReader : public QObject
{
    Q_OBJECT
public:
    enum class FileSelection { Read, Skip };

    struct Sources {
        FrontWindowSource *windows = nullptr;   // none on a session without X11
        Accessibility *accessibility = nullptr; // none: no accessibility
        DesktopEntries *entries = nullptr;
        // The selected files of the file manager in front. No Linux file manager tells other
        // programs its selection, so the composition root leaves this empty until one does.
        std::function<QStringList()> fileManagerSelection;
    };

    static constexpr int kMostSelected = 20;

    // `ownPid` and `ownAppId` identify this application, which never counts as the front app.
    // The sources must outlive the reader.
    FrontAppReader(Sources sources, qint32 ownPid, QString ownAppId, QObject *parent = nullptr);

    // None when no application is in front, or when this application is.
    [[nodiscard]] QCoro::Task<std::optional<FrontApp>> capture(FileSelection selection);
    // The title of the application's active window, trimmed; none when empty or unreadable.
    [[nodiscard]] QCoro::Task<std::optional<QString>> focusedWindowTitle(qint32 pid);
    // The application's picture for the panel's context chip: the icon its window carries, else
    // its desktop file's icon; null when neither.
    [[nodiscard]] QImage icon(const FrontApp &app, int size);

    // Whether the application is a file manager, whose selection the snapshot may carry.
    [[nodiscard]] static bool isFileManager(const QString &appId, const QStringList &categories);

private:
    Sources m_sources;
    qint32 m_ownPid;
    QString m_ownAppId;
    // The window of the last snapshot, for its icon.
    qint32 m_lastPid = 0;
    quint64 m_lastWindow = 0;
    QString m_lastIconName;
};

// Where files fly to when trashed: a desktop's trash icon, were one to be found. No Linux desktop
// exposes where its trash icon is, so there is none and callers use the fallback point.
[[nodiscard]] std::optional<QPointF> trashIconPoint();
// A point near the bottom of the screen (Qt's coordinates: y grows downwards), 0.3 of the screen's
// width right of its middle, 30 pixels above its bottom edge.
[[nodiscard]] QPointF trashFallbackPoint(const QRect &screen);

} // namespace mivel
