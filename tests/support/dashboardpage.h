#pragma once

// One area's page in the dashboard's own window, as the app opens it: the window's pager makes
// the page through its Loader, and the window is resized as a user resizes it. With the checks
// a page's view tests make on what it draws: an item inside another, a cut text with its whole
// text in a tooltip, no polish or binding loop. Header only: for tests that link mivel_dashboardwindow.

#include "app/settingsstore.h"
#include "dashboard/dashboardwindow.h"
#include "support/finditem.h"
#include "support/logcapture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace mivel::test {

class DashboardPage
{
public:
    DashboardPage(AreaDashboardPage page, DashboardSection section)
        : m_section(page.section)
    {
        m_dashboard = std::make_unique<DashboardWindow>(QList<AreaDashboardPage>{std::move(page)}, nullptr, m_settings);
        m_dashboard->show(section, std::nullopt);
    }
    ~DashboardPage()
    {
        if (m_dashboard->window())
            m_dashboard->window()->close();
    }

    [[nodiscard]] QQuickWindow *window() const { return m_dashboard->window(); }

    // The polish and binding loops the views reported so far.
    [[nodiscard]] static QStringList loops()
    {
        QStringList found;
        for (const QString &line : LogCapture::lines())
            if (line.contains(QLatin1String("Polish loop")) || line.contains(QLatin1String("Binding loop")))
                found << line;
        return found;
    }

    // The page its Loader made; null when it isn't made within ten seconds.
    [[nodiscard]] QQuickItem *page() const
    {
        QQuickItem *made = nullptr;
        QTest::qWaitFor([&] { return (made = loaded()) != nullptr; }, 10000);
        return made;
    }

    // The window at `size` as a user leaves it, and a while for the page to lay out again.
    void resize(QSize size) const
    {
        window()->resize(size);
        QTest::qWaitFor([&] { return window()->size() == size; }, 3000);
        QTest::qWait(400);
    }

private:
    [[nodiscard]] QQuickItem *loaded() const
    {
        if (!window())
            return nullptr;
        QList<QQuickItem *> pending{window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QStringLiteral("dashboardPage_") + m_section)
                return item->property("item").value<QQuickItem *>();
            pending << item->childItems();
        }
        return nullptr;
    }

    LogCapture m_log;
    QTemporaryDir m_dir;
    SettingsStore m_settings{m_dir.path(), QStringLiteral("dashboard-page-test")};
    QString m_section;
    std::unique_ptr<DashboardWindow> m_dashboard;
};

// The item's box in the window's coordinates.
inline QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Whether `item` lies inside `box` (to within half a point).
inline bool insideOf(const QQuickItem *item, const QRectF &box)
{
    return box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneBox(item));
}

// Whether two items' boxes overlap by more than half a point.
inline bool overlap(const QQuickItem *a, const QQuickItem *b)
{
    const QRectF both = sceneBox(a).intersected(sceneBox(b));
    return both.width() > 0.5 && both.height() > 0.5;
}

// Whether the text item is cut ("…") without a tooltip that holds its whole text.
inline bool cutWithoutTip(QObject *text)
{
    if (!text || !text->property("truncated").toBool())
        return false;
    QObject *tip = findIn(text, QStringLiteral("cutTextTip"));
    return !tip || tip->property("text").toString() != text->property("text").toString();
}

// The texts shown under `root` that are cut without a tooltip holding their whole text, by
// object name (or type) and text.
inline QStringList cutTextsWithoutTip(QQuickItem *root)
{
    QStringList cut;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        // A text's own label inside a SizedText is the SizedText's to explain.
        if (item->metaObject()->indexOfProperty("truncated") >= 0 && item->metaObject()->indexOfProperty("drawnScale") >= 0) {
            if (cutWithoutTip(item))
                cut << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName())
                           + QStringLiteral(": ") + item->property("text").toString();
            continue;
        }
        if (item->inherits("QQuickText") && cutWithoutTip(item))
            cut << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName())
                       + QStringLiteral(": ") + item->property("text").toString();
        pending << item->childItems();
    }
    return cut;
}

// Whether the item and all its parents are visible.
inline bool shown(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return item != nullptr;
}

} // namespace mivel::test
