#include "money/qml/lockedfilesqml.h"

#include "money/moneytext.h"

#include <QPointer>

namespace mivel {

namespace {

LockedFiles *g_files = nullptr;

QCoro::Task<void> unlockOne(QPointer<LockedFilesQml> self, LockedFileItem item, QString password)
{
    const std::expected<QString, PdfOpen> outcome = co_await g_files->unlock(item, std::move(password));
    if (self)
        Q_EMIT self->unlocked(item.id.toString(QUuid::WithoutBraces), outcome.has_value(),
                              outcome ? QString() : unlockProblem(outcome.error()));
}

} // namespace

void LockedFilesQml::setLockedFiles(LockedFiles *files)
{
    g_files = files;
}

QVariantList LockedFilesQml::items() const
{
    QVariantList list;
    if (!g_files)
        return list;
    for (const LockedFileItem &i : g_files->items())
        list << QVariantMap{{QStringLiteral("id"), i.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("name"), i.name},
                            {QStringLiteral("from"), i.from},
                            {QStringLiteral("added"), mediumDateText(i.added)}};
    return list;
}

void LockedFilesQml::unlock(const QString &id, const QString &password)
{
    if (!g_files) {
        Q_EMIT unlocked(id, false, QStringLiteral("Locked files can't be opened yet: Mivel is still starting."));
        return;
    }
    if (password.isEmpty()) {
        Q_EMIT unlocked(id, false, unlockProblem(PdfOpen::WrongPassword));
        return;
    }
    for (const LockedFileItem &i : g_files->items())
        if (i.id == QUuid::fromString(id)) {
            std::erase_if(m_running, [](const QCoro::Task<void> &t) { return t.isReady(); });
            m_running.push_back(unlockOne(QPointer<LockedFilesQml>(this), i, password));
            return;
        }
    Q_EMIT unlocked(id, false, QStringLiteral("This file isn't waiting to be unlocked any more."));
}

void LockedFilesQml::forget(const QString &id)
{
    if (g_files)
        g_files->forget(QUuid::fromString(id));
}

} // namespace mivel
