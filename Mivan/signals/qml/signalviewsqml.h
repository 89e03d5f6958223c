#pragma once

// SignalViews: the views' reach into the logic of signalviews.h (QML singleton of Mivel.Signals).

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class SignalViewsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignalViews)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The why view's source line for an evidence map {"source", "quote", "excerpt", "author", "at"}.
    Q_INVOKABLE QString sourceLine(const QVariantMap &evidence) const;
    // Its excerpt as styled text with the quote marked.
    Q_INVOKABLE QString markedExcerpt(const QVariantMap &evidence) const;
    // The not-right menu's items for a kind's raw value: [{"reason", "title"}] in their fixed order.
    Q_INVOKABLE QVariantList reasons(const QString &kind) const;
};

} // namespace mivel
