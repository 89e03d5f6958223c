#pragma once

#include "agent/chat/fileitem.h"
#include "agent/chat/card.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

namespace mivel {

// The live state of a file card. The card's totalBytes is not kept.
class FileCardState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(qint64 totalCount READ totalCount CONSTANT)
    // Rows for views: [{"id", "path", "name", "url", "bytes", "modified"}]
    Q_PROPERTY(QVariantList itemRows READ itemRows NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList trashedRows READ trashedRows NOTIFY trashedChanged)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit FileCardState(const Card::FileList &card);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &subtitle() const { return m_subtitle; }
    [[nodiscard]] qint64 totalCount() const { return m_totalCount; }
    [[nodiscard]] const QList<FileItem> &items() const { return m_items; }
    [[nodiscard]] const QList<FileItem> &trashed() const { return m_trashed; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Each stores without notifying when the value is equal (lists element by element).
    void setItems(const QList<FileItem> &items);
    void setTrashed(const QList<FileItem> &trashed);
    void setShowAll(bool showAll);
    void setBusy(bool busy);

    // Moves every item whose path is in `paths` from items to the end of trashed (keeping the
    // order of both) and returns what moved.
    QList<FileItem> moveToTrashed(const QSet<QString> &paths);

    [[nodiscard]] QVariantList itemRows() const;
    [[nodiscard]] QVariantList trashedRows() const;
    [[nodiscard]] static QVariantMap row(const FileItem &item);

Q_SIGNALS:
    void itemsChanged();
    void trashedChanged();
    void showAllChanged();
    void busyChanged();

private:
    const QString m_title;
    const QString m_subtitle;
    const qint64 m_totalCount;
    QList<FileItem> m_items;
    QList<FileItem> m_trashed;
    bool m_showAll = false;
    bool m_busy = false;
};

} // namespace mivel
