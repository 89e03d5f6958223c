#pragma once

// The chosen row of Qt's own file chooser (the one a window shows where the desktop runs no
// portal): the contrast of its name's colour on its fill, as drawn.

#include "support/finditem.h"

#include <QColor>
#include <QFileInfo>
#include <QUrl>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mivel::test {

// WCAG's relative luminance and contrast ratio (1 to 21) of two opaque colours.
inline double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ChosenRow {
    QString name;
    QColor text, fill;
};

// The highlighted row of the chooser shown in `window`, once it lists `folder`: the chooser first
// lists the working folder, and its highlighted row then names a file of that one.
inline std::optional<ChosenRow> chosenRow(QQuickWindow *window, const QString &folder)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        pending << item->childItems();
        if (!QByteArray(item->metaObject()->className()).startsWith("FileDialogDelegate")
            || !item->property("highlighted").toBool() || !item->isVisible())
            continue;
        if (QFileInfo(item->property("file").toUrl().toLocalFile()).absolutePath() != QFileInfo(folder).absoluteFilePath())
            continue;
        ChosenRow row;
        row.name = item->property("fileName").toString();
        auto *fill = item->property("background").value<QQuickItem *>();
        if (!fill || !fill->isVisible())
            continue;
        row.fill = fill->property("color").value<QColor>();
        // The name's label inside the row.
        QList<QQuickItem *> inside{item};
        while (!inside.isEmpty() && !row.text.isValid()) {
            QQuickItem *child = inside.takeFirst();
            inside << child->childItems();
            if (child->property("text").toString() == row.name && child->property("color").isValid())
                row.text = child->property("color").value<QColor>();
        }
        if (row.text.isValid())
            return row;
    }
    return std::nullopt;
}

} // namespace mivel::test
