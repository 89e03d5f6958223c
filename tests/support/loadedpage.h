#pragma once

// A view loaded the way the dashboard loads its pages: a Loader filling the window, handed the
// view's properties and no size of its own, so the view lays itself out at whatever size the
// window has and follows it when the window is resized. With what the layout checks ask of
// what it shows: what reaches past a card, which items of a row meet, which texts are cut with
// no way to read them whole.

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace mivel::test {

class LoadedPage
{
public:
    LoadedPage(QQmlEngine &engine, const QUrl &source, const QVariantMap &properties, QSize size)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\n"
                                            "Loader {\n"
                                            "    property url page\n"
                                            "    property var pageProperties\n"
                                            "    anchors.fill: parent\n"
                                            "    Component.onCompleted: setSource(page, pageProperties)\n"
                                            "}\n"),
                          QUrl(QStringLiteral("qrc:/tests/PageLoader.qml")));
        m_window.resize(size);
        m_window.show();
        m_loader.reset(component.beginCreate(engine.rootContext()));
        auto *loader = qobject_cast<QQuickItem *>(m_loader.get());
        if (!loader) {
            m_problem = component.errorString();
            return;
        }
        loader->setParentItem(m_window.contentItem());
        loader->setProperty("page", source);
        loader->setProperty("pageProperties", properties);
        component.completeCreate();
        if (!QTest::qWaitForWindowExposed(&m_window))
            m_problem = QStringLiteral("the window never showed");
        else if (!page())
            m_problem = QStringLiteral("the Loader made nothing of ") + source.toString();
    }

    ~LoadedPage()
    {
        m_loader.reset();
    }

    LoadedPage(const LoadedPage &) = delete;
    LoadedPage &operator=(const LoadedPage &) = delete;

    [[nodiscard]] QQuickItem *page() const
    {
        auto *loader = qobject_cast<QQuickItem *>(m_loader.get());
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    [[nodiscard]] QQuickWindow &window() { return m_window; }
    // Empty once the page shows; else what went wrong.
    [[nodiscard]] const QString &problem() const { return m_problem; }

    void resize(QSize size)
    {
        m_window.resize(size);
        QTest::qWait(50);
    }

private:
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_loader;
    QString m_problem;
};

[[nodiscard]] inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

[[nodiscard]] inline bool shows(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

[[nodiscard]] inline QString described(const QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    const QString text = item->property("text").toString();
    const QRectF at = sceneRect(item);
    return QStringLiteral("%1 \"%2\" [%3, %4 %5x%6]").arg(name, text).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
}

// What of `card` is drawn outside it: each shown item (a clipping item stands for what it holds)
// reaching more than half a point past the card's edges.
[[nodiscard]] inline QStringList drawnOutside(QQuickItem *card)
{
    const QRectF edge = sceneRect(card).adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList out;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (!shows(child))
                continue;
            if (!edge.contains(sceneRect(child)))
                out << described(child) + QStringLiteral(" past ") + described(card);
            if (!child->clip())
                walk(child);
        }
    };
    walk(card);
    return out;
}

// Whether two items' drawn rectangles share more than half a point each way.
[[nodiscard]] inline bool meet(const QQuickItem *a, const QQuickItem *b)
{
    const QRectF both = sceneRect(a).intersected(sceneRect(b));
    return both.width() > 0.5 && both.height() > 0.5;
}

// The shown texts under `root` that are cut (elided) with no tooltip of theirs holding the whole
// text: a tooltip declared in the text itself or in one of its three nearest parents.
[[nodiscard]] inline QStringList cutWithoutTheWhole(QQuickItem *root)
{
    const auto hasWhole = [](QQuickItem *text) {
        const QString whole = text->property("text").toString();
        QObject *at = text;
        for (int up = 0; at && up < 4; ++up, at = at->parent()) {
            for (QObject *child : at->children())
                if (QByteArray(child->metaObject()->className()).contains("ToolTip")
                    && child->property("text").toString().contains(whole))
                    return true;
            if (auto *item = qobject_cast<QQuickItem *>(at))
                for (QQuickItem *child : item->childItems())
                    if (QByteArray(child->metaObject()->className()).contains("ToolTip")
                        && child->property("text").toString().contains(whole))
                        return true;
        }
        return false;
    };
    QStringList out;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        if (item->property("truncated").toBool() && !hasWhole(item))
            out << described(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return out;
}

} // namespace mivel::test
