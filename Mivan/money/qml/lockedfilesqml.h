#pragma once

// The locked-files card's service for QML: `LockedFilesViews.items()` lists the waiting files
// ({id, name, from, added: "Mar 15, 2026"}), `unlock(id, password)` opens one off the main thread
// and answers through unlocked(id, opened, problem: what to tell when it didn't open), `forget(id)` drops a waiting entry. Passwords pass
// straight through to the unlocking; nothing here keeps or logs them.

#include "money/lockedfiles.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <list>

namespace mivel {

class LockedFilesQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LockedFilesViews)
    QML_SINGLETON
public:
    using QObject::QObject;

    static void setLockedFiles(LockedFiles *files);

    Q_INVOKABLE QVariantList items() const;
    Q_INVOKABLE void unlock(const QString &id, const QString &password);
    Q_INVOKABLE void forget(const QString &id);

Q_SIGNALS:
    void unlocked(const QString &id, bool opened, const QString &problem);

private:
    std::list<QCoro::Task<void>> m_running;
};

} // namespace mivel
