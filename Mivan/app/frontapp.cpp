#include "app/frontapp.h"

#include <QIcon>
#include <QPointer>
#include <QUrl>

namespace mivel {
namespace {

const QString kThisApp = QStringLiteral("this app");

// Desktop-file ids of the common file managers, for desktops whose files don't say
// "FileManager" in their categories.
const QStringList kFileManagers{
    QStringLiteral("org.gnome.Nautilus"), QStringLiteral("nautilus"),     QStringLiteral("org.kde.dolphin"),
    QStringLiteral("nemo"),               QStringLiteral("thunar"),       QStringLiteral("org.xfce.thunar"),
    QStringLiteral("caja"),               QStringLiteral("pcmanfm"),      QStringLiteral("pcmanfm-qt"),
};

std::optional<QString> nonEmptyTrimmed(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

namespace {

// What a window or a page chose to be called stays inside its sentence: a line break in it
// would start a line of the instructions of its own.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString FrontApp::describe() const
{
    QString text = QStringLiteral("The user is in %1 (%2)").arg(oneLine(name), oneLine(desktopId));
    if (windowTitle)
        text += QStringLiteral(", window \u201c%1\u201d").arg(oneLine(*windowTitle));
    text += QLatin1Char('.');
    if (document)
        text += QStringLiteral(" The window shows the file %1.").arg(oneLine(*document));
    if (!fileManagerSelection.isEmpty())
        text += QStringLiteral(" Selected in %1: %2.").arg(oneLine(name), oneLine(fileManagerSelection.join(QStringLiteral(", "))));
    return text;
}

FrontAppReader::FrontAppReader(Sources sources, qint32 ownPid, QString ownAppId, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_ownPid(ownPid)
    , m_ownAppId(std::move(ownAppId))
{
}

bool FrontAppReader::isFileManager(const QString &appId, const QStringList &categories)
{
    return categories.contains(QStringLiteral("FileManager")) || kFileManagers.contains(appId, Qt::CaseInsensitive);
}

QCoro::Task<std::optional<FrontApp>> FrontAppReader::capture(FileSelection selection)
{
    QPointer self(this);
    Accessibility *accessibility = m_sources.accessibility;

    std::optional<FrontWindow> window = m_sources.windows ? m_sources.windows->activeWindow() : std::nullopt;
    std::optional<ActiveFrame> frame;
    if (!window && accessibility) {
        // No X11 answer (a Wayland session): the accessibility tree knows the active window.
        frame = co_await accessibility->activeFrame(0);
        if (!self)
            co_return std::nullopt;
        if (frame)
            window = FrontWindow{0, frame->pid, frame->title, {}, {}, {}};
    }
    if (!window || (window->pid != 0 && window->pid == m_ownPid))
        co_return std::nullopt;

    std::optional<DesktopEntry> entry;
    if (m_sources.entries) {
        if (!window->applicationId.isEmpty())
            entry = m_sources.entries->byId(window->applicationId);
        if (!entry)
            entry = m_sources.entries->byWindowClass(window->className, window->classInstance);
    }

    FrontApp app;
    app.pid = window->pid;
    app.desktopId = entry ? entry->id
        : !window->applicationId.isEmpty() ? window->applicationId
                                           : window->classInstance;
    if (!app.desktopId.isEmpty() && app.desktopId == m_ownAppId)
        co_return std::nullopt;
    app.name = entry ? entry->name
        : !window->className.isEmpty() ? window->className
        : frame && !frame->appName.isEmpty() ? frame->appName
                                             : kThisApp;
    app.windowTitle = nonEmptyTrimmed(window->title);

    if (accessibility && app.pid != 0) {
        if (!frame)
            frame = co_await accessibility->activeFrame(app.pid);
        if (!self)
            co_return std::nullopt;
        if (frame && !app.windowTitle)
            app.windowTitle = nonEmptyTrimmed(frame->title);
        if (frame) {
            const std::optional<QString> address = co_await accessibility->documentUrl(frame->frame);
            if (!self)
                co_return std::nullopt;
            if (address) {
                const QUrl url(*address);
                if (url.isValid() && url.isLocalFile())
                    app.document = url.toLocalFile();
            }
        }
    }

    if (selection == FileSelection::Read && m_sources.fileManagerSelection
        && isFileManager(app.desktopId, entry ? entry->categories : QStringList()))
        app.fileManagerSelection = m_sources.fileManagerSelection().mid(0, kMostSelected);

    m_lastPid = app.pid;
    m_lastWindow = window->windowId;
    m_lastIconName = entry ? entry->icon : QString();
    co_return app;
}

QCoro::Task<std::optional<QString>> FrontAppReader::focusedWindowTitle(qint32 pid)
{
    if (m_sources.windows) {
        if (auto window = m_sources.windows->activeWindow(); window && window->pid == pid)
            co_return nonEmptyTrimmed(window->title);
    }
    if (!m_sources.accessibility)
        co_return std::nullopt;
    const std::optional<ActiveFrame> frame = co_await m_sources.accessibility->activeFrame(pid);
    co_return frame ? nonEmptyTrimmed(frame->title) : std::nullopt;
}

QImage FrontAppReader::icon(const FrontApp &app, int size)
{
    if (m_sources.windows && m_lastWindow != 0 && app.pid == m_lastPid) {
        const QImage image = m_sources.windows->windowIcon(m_lastWindow, size);
        if (!image.isNull())
            return image;
    }
    QString iconName = app.pid == m_lastPid ? m_lastIconName : QString();
    if (iconName.isEmpty() && m_sources.entries && !app.desktopId.isEmpty()) {
        if (auto entry = m_sources.entries->byId(app.desktopId))
            iconName = entry->icon;
    }
    if (iconName.isEmpty())
        return {};
    const QIcon icon = iconName.startsWith(QLatin1Char('/')) ? QIcon(iconName) : QIcon::fromTheme(iconName);
    return icon.isNull() ? QImage() : icon.pixmap(size, size).toImage();
}

std::optional<QPointF> trashIconPoint()
{
    return std::nullopt;
}

QPointF trashFallbackPoint(const QRect &screen)
{
    const QRectF frame(screen);
    return {frame.center().x() + 0.3 * frame.width(), frame.bottom() - 30.0};
}

} // namespace mivel
