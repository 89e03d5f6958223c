#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// The icon names of the installed applications, by desktop-file id. Reading every desktop file
// takes tens of milliseconds on a desktop with a few hundred applications, so it happens on a
// worker thread: at first use and again when the last reading is a minute old. A lookup never
// waits; until the first reading arrives it finds nothing, and `loaded` tells views to look again.
class ApplicationIcons : public QObject
{
    Q_OBJECT
public:
    // `dataDirs` in order of precedence; empty means the XDG defaults.
    explicit ApplicationIcons(QStringList dataDirs = {}, QObject *parent = nullptr);
    ~ApplicationIcons() override;

    [[nodiscard]] static ApplicationIcons &shared();

    // The application's icon (a theme name or a path), when it is installed and names one.
    [[nodiscard]] std::optional<QString> iconOf(const QString &desktopId);
    [[nodiscard]] bool isLoaded() const { return m_loadedAt.isValid(); }
    // Starts a reading when none has been made or the last is a minute old.
    void refresh();

Q_SIGNALS:
    void loaded();

private:
    QStringList m_dirs;
    QHash<QString, QString> m_icons;
    QDateTime m_loadedAt;
    QDateTime m_startedAt;
    QFutureWatcher<QHash<QString, QString>> m_reading;
};

} // namespace mivel
