#pragma once

// The storage card's view model: a disk's free space as text and as the bar's fill.
//
//   StorageCardModel { storage: item.value }   // {"volume", "total", "available"}

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class StorageCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap storage READ storage WRITE setStorage NOTIFY changed)
    Q_PROPERTY(QString volume READ volume NOTIFY changed)
    // "120 GB free of 500 GB"
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    // 0 to 1: the part of the bar that is filled
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    // Above 90 %: the bar turns red to orange
    Q_PROPERTY(bool nearlyFull READ nearlyFull NOTIFY changed)

public:
    explicit StorageCardModel(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap storage() const { return m_storage; }
    void setStorage(const QVariantMap &storage);

    [[nodiscard]] QString volume() const;
    [[nodiscard]] QString freeText() const;
    [[nodiscard]] double fraction() const;
    [[nodiscard]] bool nearlyFull() const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] qint64 total() const;
    [[nodiscard]] qint64 available() const;

    QVariantMap m_storage;
};

} // namespace mivel
