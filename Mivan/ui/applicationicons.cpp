#include "ui/applicationicons.h"

#include "platform/desktopentries.h"

#include <QTimer>

namespace mivel {

namespace {

constexpr qint64 kRereadSeconds = 60;

} // namespace

ApplicationIcons::ApplicationIcons(DesktopEntries &entries, QObject *parent)
    : QObject(parent)
    , m_entries(entries)
{
}

ApplicationIcons::~ApplicationIcons() = default;

std::optional<QString> ApplicationIcons::iconOf(const QString &desktopId)
{
    refresh();
    const auto it = m_icons.constFind(desktopId);
    if (it == m_icons.constEnd())
        return std::nullopt;
    return *it;
}

void ApplicationIcons::refresh()
{
    if (m_pending)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_startedAt.isValid() && m_startedAt.secsTo(now) < kRereadSeconds)
        return;
    m_startedAt = now;
    m_pending = true;
    // Not inside a lookup: a view asking for one icon never waits for the whole table.
    QTimer::singleShot(0, this, [this] { read(); });
}

void ApplicationIcons::read()
{
    m_pending = false;
    // The reader keeps what it read for a minute; the same files are never read twice over.
    QHash<QString, QString> icons;
    for (const DesktopEntry &e : m_entries.all()) {
        if (!e.icon.isEmpty())
            icons.insert(e.id, e.icon);
    }
    m_icons = std::move(icons);
    m_loadedAt = QDateTime::currentDateTimeUtc();
    Q_EMIT loaded();
}

} // namespace mivel
