#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The list card's collapsing and the plan card's progress and step looks.
class CardsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Cards)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int visibleRows(int rowCount, int collapsed, bool showAll) const;
    Q_INVOKABLE bool hasToggle(int rowCount, int collapsed) const;
    Q_INVOKABLE QString toggleText(int rowCount, int collapsed, bool showAll) const;
    // "2 of 5" from the steps ({title, status} each).
    Q_INVOKABLE QString planProgress(const QVariantList &steps) const;
    // {markSymbol, markTint ("dimmed", "green" or "red"), spinner, semibold, dimmed, struck}
    Q_INVOKABLE QVariantMap stepLook(const QString &status) const;
};

} // namespace mivel
