#include "settings/calendarsection.h"
#include "app/homepath.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"

#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace mivel {

namespace {

using calendarfolders::Access;

QString homeShown(const QString &path)
{
    return tildePath(path, QDir::homePath());
}

} // namespace

CalendarSection::CalendarSection(SettingsStore &settings, QObject *parent, FolderChooser chooseFolder)
    : QObject(parent)
    , m_settings(settings)
    , m_chooseFolder(std::move(chooseFolder))
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(calendarfolders::kCalendarAccessKey)
            || key == QLatin1String(calendarfolders::kRemindersAccessKey)
            || key == QLatin1String(calendarfolders::kFoldersKey))
            Q_EMIT changed();
    });
}

bool CalendarSection::calendarsAllowed() const
{
    return calendarfolders::access(m_settings, false) == Access::Granted;
}

bool CalendarSection::remindersAllowed() const
{
    return calendarfolders::access(m_settings, true) == Access::Granted;
}

QString CalendarSection::note(bool reminders) const
{
    switch (calendarfolders::access(m_settings, reminders)) {
    case Access::Granted:
        return {};
    case Access::Denied:
        return QStringLiteral("Off: Mivel doesn\u2019t read or change them, and doesn\u2019t ask.");
    case Access::NotAsked:
        return QStringLiteral("Mivel asks the first time it needs them.");
    }
    return {};
}

QString CalendarSection::folderDetail(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return QStringLiteral("This folder doesn\u2019t exist");
    const qsizetype count = calendarfolders::collections({path}).size();
    if (count == 0)
        return QStringLiteral("No calendars here yet");
    return count == 1 ? QStringLiteral("1 calendar") : QStringLiteral("%1 calendars").arg(count);
}

bool CalendarSection::explicitList() const
{
    const auto value = m_settings.object(QLatin1String(calendarfolders::kFoldersKey));
    if (!value)
        return false;
    const QStringList given =
        value->typeId() == QMetaType::QString ? QStringList{value->toString()} : value->toStringList();
    return std::any_of(given.begin(), given.end(), [](const QString &f) { return !f.trimmed().isEmpty(); });
}

QVariantList CalendarSection::folders() const
{
    const bool chosen = explicitList();
    QVariantList rows;
    for (const QString &path : calendarfolders::configured(m_settings)) {
        QString detail = folderDetail(path);
        if (!chosen)
            detail += QStringLiteral(" \u00B7 the folder khal and todoman use unless told otherwise");
        rows << QVariantMap{{QStringLiteral("path"), path},
                            {QStringLiteral("shown"), homeShown(path)},
                            {QStringLiteral("detail"), detail},
                            {QStringLiteral("removable"), chosen}};
    }
    return rows;
}

void CalendarSection::setCalendarsAllowed(bool on)
{
    if (on == calendarsAllowed() && calendarfolders::access(m_settings, false) != Access::NotAsked)
        return;
    m_settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), on);
    Q_EMIT changed();
}

void CalendarSection::setRemindersAllowed(bool on)
{
    if (on == remindersAllowed() && calendarfolders::access(m_settings, true) != Access::NotAsked)
        return;
    m_settings.setValue(QLatin1String(calendarfolders::kRemindersAccessKey), on);
    Q_EMIT changed();
}

void CalendarSection::chooseFolder()
{
    QPointer<CalendarSection> self(this);
    auto chosen = [self](const QString &path) {
        if (self && !path.isEmpty())
            self->addFolder(path);
    };
    if (m_chooseFolder) {
        m_chooseFolder(chosen);
        return;
    }
    QString start = calendarfolders::configured(m_settings).value(0);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Choose a Calendar Folder"), start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A path typed into Qt's own dialog is completed in the field, not in a list popped up over
    // the dialog: closing that list took the first click on Choose, so a folder took two.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->setCompletionMode(QCompleter::InlineCompletion);
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString &path) { chosen(path); });
    dialog->open();
}

void CalendarSection::addFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isDir() || !info.isReadable()) {
        m_problem = QStringLiteral("\u201c%1\u201d isn\u2019t a folder Mivel can read, so it wasn\u2019t added.")
                        .arg(homeShown(path));
        Q_EMIT changed();
        return;
    }
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    QStringList list = explicitList() ? calendarfolders::configured(m_settings) : QStringList();
    // Chosen over the default: the default folder stays only when it holds calendars.
    if (!explicitList()) {
        const QStringList fallback = calendarfolders::configured(m_settings);
        if (!calendarfolders::collections(fallback).isEmpty())
            list = fallback;
    }
    m_problem.clear();
    if (!list.contains(clean))
        list << clean;
    writeFolders(list);
}

void CalendarSection::removeFolder(const QString &path)
{
    if (!explicitList())
        return;
    QStringList list = calendarfolders::configured(m_settings);
    if (!list.removeAll(path))
        return;
    m_problem.clear();
    writeFolders(list);
}

void CalendarSection::writeFolders(const QStringList &folders)
{
    if (folders.isEmpty())
        m_settings.remove(QLatin1String(calendarfolders::kFoldersKey));
    else
        m_settings.setValue(QLatin1String(calendarfolders::kFoldersKey), folders);
    Q_EMIT changed();
}

} // namespace mivel
