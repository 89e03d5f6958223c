#pragma once

// The answer bubble's outline for the views: AnswerShapes.fill(w, h, first, last) and
// AnswerShapes.edge(...), as SVG path text (BubblePath).

#include "agent/panel/bubblepath.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class AnswerShapes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString rounded(double width, double height, double topLeft, double topRight,
                                       double bottomRight, double bottomLeft)
    {
        return BubblePath::rounded(width, height, topLeft, topRight, bottomRight, bottomLeft);
    }
    Q_INVOKABLE static QString fill(double width, double height, bool first, bool last)
    {
        return BubblePath::fill(width, height, first, last);
    }
    Q_INVOKABLE static QString edge(double width, double height, bool first, bool last)
    {
        return BubblePath::edge(width, height, first, last);
    }
};

} // namespace mivel
