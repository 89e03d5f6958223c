#include "platform/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <map>
#include <memory>

namespace mivel::modules {

namespace {

QMutex g_lock; // guards g_loaded
std::map<QString, std::unique_ptr<QLibrary>> g_loaded; // by the folders looked in and the name

} // namespace

QStringList folders()
{
    // A packager's or a test run's own folder, instead of the usual ones.
    if (const QString given = qEnvironmentVariable("MIVEL_MODULE_PATH"); !given.isEmpty())
        return {given};
    QStringList out;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath();
        out << beside + QStringLiteral("/lib") << QDir::cleanPath(beside + QStringLiteral("/../lib/mivel"));
    }
#ifdef MIVEL_MODULE_DIR
    const QString built = QStringLiteral(MIVEL_MODULE_DIR);
    if (!out.contains(built))
        out << built;
#endif
    return out;
}

std::expected<void *, QString> function(const QString &name, const char *symbol)
{
    return function(name, symbol, folders());
}

std::expected<void *, QString> function(const QString &name, const char *symbol, const QStringList &folders)
{
    QMutexLocker locker(&g_lock);
    const QString key = folders.join(QLatin1Char(':')) + QLatin1Char('|') + name;
    auto it = g_loaded.find(key);
    if (it == g_loaded.end()) {
        const QString file = QStringLiteral("libmivel_%1.so").arg(name);
        QString path;
        for (const QString &folder : folders) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + file)) {
                path = folder + QLatin1Char('/') + file;
                break;
            }
        }
        if (path.isEmpty())
            return std::unexpected(QStringLiteral("Mivel's %1 module (%2) is missing from its installation").arg(name, file));
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load())
            return std::unexpected(
                QStringLiteral("Mivel's %1 module couldn't be loaded (%2)").arg(name, library->errorString()));
        it = g_loaded.emplace(key, std::move(library)).first;
    }
    QFunctionPointer found = it->second->resolve(symbol);
    if (!found)
        return std::unexpected(QStringLiteral("Mivel's %1 module is from another version of Mivel").arg(name));
    return reinterpret_cast<void *>(found);
}

} // namespace mivel::modules
