#pragma once

// The work page's view over a page model in a window drawn by the software renderer, shown and
// loaded, for the tests that click through it; and the finder of its items by object name.

#include "ui/designattached.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"

#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace mivel::work {

inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Picks a part on the page's bar as a user does: "today", "agents", "code", "focus" or
// "connectors".
inline ::testing::AssertionResult pickPart(QQuickItem *page, const QString &part)
{
    const QStringList parts{QStringLiteral("today"), QStringLiteral("agents"), QStringLiteral("code"), QStringLiteral("focus"),
                            QStringLiteral("connectors")};
    QQuickItem *bar = findItem(page, QStringLiteral("workPartBar"));
    QQuickItem *segment = bar ? findItem(bar, QStringLiteral("segment") + QString::number(parts.indexOf(part))) : nullptr;
    if (!segment || !segment->isVisible())
        return ::testing::AssertionFailure() << "no tab for " << part.toStdString();
    QMetaObject::invokeMethod(segment, "clicked");
    if (page->property("part").toString() != part)
        return ::testing::AssertionFailure() << "the tab didn't pick " << part.toStdString();
    return ::testing::AssertionSuccess();
}

// The block of the page's entrance that holds `item` (the nearest arriving ancestor), or none.
inline QQuickItem *arrivalOf(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem())
        if (at->metaObject()->indexOfProperty("settled") >= 0 && at->metaObject()->indexOfProperty("arrived") >= 0)
            return at;
    return nullptr;
}

// What `item` alone draws (its children too, nothing behind or over it), in its own points.
inline QImage grabOf(QQuickItem *item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item ? item->grabToImage() : nullptr;
    if (!result)
        return {};
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    return test::waitUntil([&] { return ready; }) ? result->image() : QImage();
}

// A round glow seen from its centre outwards: at each distance, the opacity (0 to 255) to the
// left, right, top and bottom.
struct GlowRing {
    int least = 0;
    int most = 0;
    QColor right;
};

inline GlowRing glowRing(const QImage &image, int distance)
{
    const int cx = image.width() / 2, cy = image.height() / 2;
    const QColor sides[] = {image.pixelColor(cx - distance, cy), image.pixelColor(cx + distance - 1, cy),
                            image.pixelColor(cx, cy - distance), image.pixelColor(cx, cy + distance - 1)};
    GlowRing ring{255, 0, sides[1]};
    for (const QColor &side : sides) {
        ring.least = std::min(ring.least, side.alpha());
        ring.most = std::max(ring.most, side.alpha());
    }
    return ring;
}

// Whether two colours are the same hue and tone, give or take the rounding of a blend.
inline bool sameColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4;
}

// Checks a glow over distances and the opacity each should have (with a tolerance): even all
// round and fading from its centre.
inline ::testing::AssertionResult glowFades(const QImage &image, std::initializer_list<std::pair<int, int>> expected, int tolerance = 6)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no picture";
    int last = 256;
    for (const auto &[distance, alpha] : expected) {
        const GlowRing ring = glowRing(image, distance);
        if (ring.most - ring.least > 3)
            return ::testing::AssertionFailure() << "uneven at " << distance << ": " << ring.least << " to " << ring.most;
        if (std::abs(ring.most - alpha) > tolerance)
            return ::testing::AssertionFailure() << "opacity " << ring.most << " at " << distance << ", not " << alpha;
        if (ring.most > last)
            return ::testing::AssertionFailure() << "brighter at " << distance << " than nearer the centre";
        last = ring.most;
    }
    return ::testing::AssertionSuccess();
}

struct WorkPageView {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *item = nullptr;
    // Whether the page counts as seen from the start (the dashboard's page on screen); when not,
    // see() shows it.
    bool seen = true;

    // Makes the view over `page` in a 1200 × 1600 window, shows it and waits for the first load.
    ::testing::AssertionResult open(WorkPage &page)
    {
        prepareWorkPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkPage.qml")));
        if (!component.isReady())
            return ::testing::AssertionFailure() << component.errorString().toStdString();
        window.resize(1200, 1600);
        if (seen) {
            made.reset(component.createWithInitialProperties({{QStringLiteral("work"), QVariant::fromValue<QObject *>(&page)}}));
        } else {
            made.reset(component.beginCreate(engine.rootContext()));
            if (made) {
                made->setProperty("work", QVariant::fromValue<QObject *>(&page));
                qobject_cast<DesignAttached *>(qmlAttachedPropertiesObject<DesignAttached>(made.get()))->setPageOnScreen(false);
                component.completeCreate();
            }
        }
        item = qobject_cast<QQuickItem *>(made.get());
        if (!item) {
            QString errors = component.errorString();
            for (const QQmlError &error : component.errors())
                errors += QLatin1Char('\n') + error.toString();
            return ::testing::AssertionFailure() << errors.toStdString();
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1200, 1600));
        window.show();
        page.reload();
        if (!mivel::test::waitUntil([&] { return page.loaded(); }))
            return ::testing::AssertionFailure() << "the page never loaded";
        return ::testing::AssertionSuccess();
    }

    // The page comes on screen: the dashboard shows it.
    void see() { qobject_cast<DesignAttached *>(qmlAttachedPropertiesObject<DesignAttached>(made.get()))->setPageOnScreen(true); }
};

} // namespace mivel::work
