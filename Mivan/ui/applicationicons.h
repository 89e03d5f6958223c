#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace mivel {

class DesktopEntries;

// The icon names of the installed applications, by desktop-file id, read from the app's one
// desktop-file reader (the root's DesktopEntries). A lookup never waits: it answers from the
// table of the last reading and asks for a new one when none was made or the last is a minute
// old; the reading runs on the next turn of the event loop, and `loaded` tells views to look
// again. The root hands the one instance to the kit through UiServices.
class ApplicationIcons : public QObject
{
    Q_OBJECT
public:
    // `entries` must outlive the icons.
    explicit ApplicationIcons(DesktopEntries &entries, QObject *parent = nullptr);
    ~ApplicationIcons() override;

    // The application's icon (a theme name or a path), when it is installed and names one.
    [[nodiscard]] std::optional<QString> iconOf(const QString &desktopId);
    [[nodiscard]] bool isLoaded() const { return m_loadedAt.isValid(); }
    // Asks for a reading when none has been made or the last is a minute old.
    void refresh();

Q_SIGNALS:
    void loaded();

private:
    void read();

    DesktopEntries &m_entries;
    QHash<QString, QString> m_icons;
    QDateTime m_loadedAt;
    QDateTime m_startedAt;
    bool m_pending = false;
};

} // namespace mivel
