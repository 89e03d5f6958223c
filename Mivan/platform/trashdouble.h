#pragma once

#include "platform/trash.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace mivel {

// A Trash for tests: trashed items go to a folder of the test's choosing, and chosen paths
// fail as a real Trash might.
class TrashDouble final : public Trash
{
public:
    explicit TrashDouble(QString folder);

    std::expected<QString, QString> moveToTrash(const QString &path) override;
    std::expected<void, QString> moveBack(const QString &from, const QString &to) override;

    // Moving this path to the Trash, or back from it, fails with `reason`.
    void failFor(const QString &path, const QString &reason);
    void clearFailures() { m_failures.clear(); }

    [[nodiscard]] QStringList trashed() const { return m_trashed; }

private:
    QString m_folder;
    QStringList m_trashed;
    QHash<QString, QString> m_failures;
};

} // namespace mivel
