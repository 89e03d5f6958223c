#pragma once

// The file card's view model: the header texts and the visible rows of a FileCardState, ready to
// draw. Rows are keyed by the file's path, so rows that leave (trashed) or come back (put back)
// are removed and inserted one by one and the view can animate them.
//
//   FileCardModel { state: item.state; collapsedRows: 6 }

#include "agent/chat/fileitem.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class FileCardState;

class FileCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int collapsedRows READ collapsedRows WRITE setCollapsedRows NOTIFY collapsedRowsChanged)
    // The reference time of the rows' relative dates; the current time when not set.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    // "list", "nothing" (the tool found nothing) or "hidden" (everything went to the Trash)
    Q_PROPERTY(QString look READ look NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY changed)
    Q_PROPERTY(bool showRemoveAll READ showRemoveAll NOTIFY changed)
    Q_PROPERTY(QString removeAllTooltip READ removeAllTooltip NOTIFY changed)
    Q_PROPERTY(QString expandLabel READ expandLabel NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(bool showAll READ showAll NOTIFY changed)

public:
    enum Role { IdRole = Qt::UserRole + 1, PathRole, NameRole, DetailRole, SizeRole, UrlRole };

    explicit FileCardModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *state() const;
    void setState(QObject *state);
    [[nodiscard]] int collapsedRows() const { return m_collapsedRows; }
    void setCollapsedRows(int rows);
    [[nodiscard]] QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);

    [[nodiscard]] QString look() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString detailLine() const;
    [[nodiscard]] bool showRemoveAll() const;
    [[nodiscard]] QString removeAllTooltip() const;
    [[nodiscard]] QString expandLabel() const;
    [[nodiscard]] int itemCount() const;
    [[nodiscard]] bool showAll() const;

    // Flips the expanded list (the state keeps it, so it survives redraws).
    Q_INVOKABLE void toggleShowAll();
    // Every listed file's path, the rows hidden while collapsed included ("Remove All").
    Q_INVOKABLE QStringList allPaths() const;
    // Hands the file to the desktop: opened in its app, or shown in the file manager.
    Q_INVOKABLE void open(const QString &path) const;
    Q_INVOKABLE void reveal(const QString &path) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stateChanged();
    void collapsedRowsChanged();
    void nowChanged();
    void changed();

private:
    [[nodiscard]] FileCardState *card() const;
    // Brings the rows to the visible part of the state's items, one insert or remove at a time.
    void sync();
    [[nodiscard]] QDateTime reference() const;

    QPointer<FileCardState> m_state;
    int m_collapsedRows = 6;
    QDateTime m_now;
    QList<FileItem> m_rows;
};

} // namespace mivel
