#include "app/undoservices.h"

#include "app/settingsstore.h"
#include "platform/desktopentries.h"

#include <QCoro/QCoroProcess>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace mivel {
namespace {

// App settings use dotted lower-camel keys ("voice.enabled"); desktop settings don't.
bool isAppSettingKey(const QString &name)
{
    static const QRegularExpression key(QStringLiteral(R"(^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9]+)+$)"));
    return key.match(name).hasMatch();
}

// The recorded text as the type the key holds now, so a switch comes back as a switch.
std::expected<QVariant, QString> typedValue(const std::optional<QVariant> &current, const QString &text,
                                            const QString &key)
{
    auto cantRead = [&] {
        return std::unexpected(QStringLiteral("Mivel can't put %1 back to \"%2\".").arg(key, text));
    };
    const int type = current ? current->typeId() : QMetaType::UnknownType;
    if (type == QMetaType::Bool || (!current && (text == QLatin1String("true") || text == QLatin1String("false")))) {
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return cantRead();
        return QVariant(text == QLatin1String("true"));
    }
    bool ok = false;
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        const qlonglong whole = text.toLongLong(&ok);
        return ok ? std::expected<QVariant, QString>(QVariant(whole)) : cantRead();
    }
    if (type == QMetaType::Double) {
        const double number = text.toDouble(&ok);
        return ok ? std::expected<QVariant, QString>(QVariant(number)) : cantRead();
    }
    return QVariant(text);
}

} // namespace

void RecordRestorers::add(const QString &store, Restore restore)
{
    QMutexLocker locker(&m_lock);
    m_stores.insert(store, std::move(restore));
}

std::expected<void, QString> RecordRestorers::restore(const UndoJournal::Record &record) const
{
    Restore restore;
    {
        QMutexLocker locker(&m_lock);
        restore = m_stores.value(record.store);
    }
    if (!restore)
        return std::unexpected(QStringLiteral("the %1 can't be reached").arg(record.store));
    return restore(record);
}

AppSettingRestorer::AppSettingRestorer(SettingsStore &settings, SettingRestorer *desktop)
    : m_settings(settings)
    , m_desktop(desktop)
{
}

QCoro::Task<std::expected<void, QString>> AppSettingRestorer::restore(QString setting, QString value)
{
    if (isAppSettingKey(setting)) {
        auto typed = typedValue(m_settings.object(setting), value, setting);
        if (!typed)
            co_return std::unexpected(typed.error());
        m_settings.setValue(setting, *typed);
        m_settings.sync();
        co_return std::expected<void, QString>{};
    }
    if (!m_desktop)
        co_return std::unexpected(QStringLiteral("Mivel can't put %1 back.").arg(setting));
    co_return co_await m_desktop->restore(std::move(setting), std::move(value));
}

GioAppOpener::GioAppOpener(QStringList applicationFolders, std::chrono::milliseconds timeLimit)
    : m_applicationFolders(applicationFolders.isEmpty()
                               ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                               : std::move(applicationFolders))
    , m_timeLimit(timeLimit)
{
}

QString GioAppOpener::desktopEntryFor(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return {};
    for (const DesktopEntry &entry : DesktopEntries::scan(m_applicationFolders, QLocale::system().name())) {
        if (entry.id.compare(name, Qt::CaseInsensitive) == 0 || entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.path;
    }
    return {};
}

QString GioAppOpener::refusal(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    QString local;
    if (target.startsWith(QLatin1Char('/')))
        local = target;
    else if (url.isValid() && url.isLocalFile())
        local = url.toLocalFile();
    else if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        return {};
    else
        return QStringLiteral("Mivel opens only web pages and files again");
    const QFileInfo info(local);
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0
        || (info.isFile() && info.isExecutable()))
        return QStringLiteral("%1 is a program, and Mivel doesn't start programs from its history")
            .arg(info.fileName());
    return {};
}

QCoro::Task<std::expected<void, QString>> GioAppOpener::reopen(UndoJournal::Reopen what)
{
    const QString target = what.target;
    const std::optional<QString> app = what.app;
    const QString shown = app.value_or(QFileInfo(target).fileName().isEmpty() ? target : QFileInfo(target).fileName());
    auto couldnt = [&](const QString &why) {
        return std::unexpected(QStringLiteral("couldn't open %1 again: %2").arg(shown, why));
    };
    QString uri;
    if (!target.isEmpty()) {
        const QString refused = refusal(target);
        if (!refused.isEmpty())
            co_return couldnt(refused);
        // A URI never begins with "-", so no target can be read as an option.
        uri = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)
                                                  : QUrl(target).toString(QUrl::FullyEncoded);
    }
    QStringList arguments;
    if (app) {
        const QString entry = desktopEntryFor(*app);
        if (entry.isEmpty())
            co_return couldnt(QStringLiteral("no installed app is called %1").arg(*app));
        arguments = {QStringLiteral("launch"), QStringLiteral("--"), entry};
        if (!uri.isEmpty())
            arguments.append(uri);
    } else if (!uri.isEmpty()) {
        arguments = {QStringLiteral("open"), uri};
    } else {
        co_return couldnt(QStringLiteral("nothing was recorded to open"));
    }

    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        co_return couldnt(QStringLiteral("the gio tool isn't installed"));
    // What gio says goes to a file, not a pipe: the app it starts inherits that output and may
    // write to it long after gio has ended, which on a closed pipe would kill it (SIGPIPE).
    QTemporaryFile said;
    if (!said.open())
        co_return couldnt(QStringLiteral("no temporary file for gio's messages"));
    QProcess process;
    process.setProgram(gio);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(said.fileName());
    auto watched = qCoro(process);
    if (!co_await watched.start(QIODevice::ReadOnly, m_timeLimit))
        co_return couldnt(QStringLiteral("gio didn't start"));
    // gio returns once the app is asked to open; a hang is cut off at the time limit.
    if (!co_await watched.waitForFinished(m_timeLimit)) {
        process.kill();
        co_await watched.waitForFinished(std::chrono::milliseconds(1000));
        co_return couldnt(QStringLiteral("it took too long"));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(said.read(64 * 1024)).trimmed().section(QLatin1Char('\n'), 0, 0);
        co_return couldnt(message.isEmpty() ? QStringLiteral("gio failed") : message);
    }
    co_return std::expected<void, QString>{};
}

} // namespace mivel
