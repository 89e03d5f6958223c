// Qt's own file chooser, opened from a dashboard page where the desktop runs no portal: its
// chosen row reads, on a light desktop palette and on a dark one.
#include "app/settingsstore.h"
#include "dashboard/dashboardwindow.h"
#include "support/chosenrow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace mivel {
namespace {

QPalette darkDesktop()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2e));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x22));
    p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x38));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Light, QColor(0x3a, 0x3a, 0x40));
    p.setColor(QPalette::Midlight, QColor(0x33, 0x33, 0x38));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    return p;
}

// The chooser's path bar as drawn: its fill, the colours of the folder names on it and of the
// marks between them; none before the bar shows.
struct PathBar {
    QColor fill;
    QList<QColor> names, marks;
};

std::optional<PathBar> pathBar(QQuickWindow *window)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        pending << item->childItems();
        if (!item->metaObject()->inherits(&QQuickItem::staticMetaObject)
            || !QByteArray(item->metaObject()->className()).startsWith("FolderBreadcrumbBar") || !item->isVisible())
            continue;
        auto *fill = item->property("background").value<QQuickItem *>();
        if (!fill)
            continue;
        PathBar bar;
        bar.fill = fill->property("color").value<QColor>();
        QList<QQuickItem *> inside = item->childItems();
        while (!inside.isEmpty()) {
            QQuickItem *child = inside.takeFirst();
            inside << child->childItems();
            if (child == fill || !child->isVisible() || !child->property("color").isValid())
                continue;
            const QByteArray kind = child->metaObject()->className();
            if (kind.startsWith("QQuickIconLabel") && !child->property("text").toString().isEmpty())
                bar.names << child->property("color").value<QColor>();
            else if (kind.startsWith("QQuickIconImage"))
                bar.marks << child->property("color").value<QColor>();
        }
        if (!bar.names.isEmpty())
            return bar;
    }
    return std::nullopt;
}

// A colour drawn over an opaque fill, as it shows.
QColor over(const QColor &colour, const QColor &fill)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(a * colour.redF() + (1 - a) * fill.redF()), float(a * colour.greenF() + (1 - a) * fill.greenF()),
                            float(a * colour.blueF() + (1 - a) * fill.blueF()));
}

class ChooserOnADashboardPage : public ::testing::TestWithParam<bool>
{
};

TEST_P(ChooserOnADashboardPage, ItsChosenRowReads)
{
    const QPalette before = QGuiApplication::palette();
    if (GetParam())
        QGuiApplication::setPalette(darkDesktop());
    QTemporaryDir dir, files;
    for (const char *name : {"april statement.csv", "bill.pdf"}) {
        QFile f(QDir(files.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    AreaDashboardPage life;
    life.section = QStringLiteral("life");
    life.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_TESTS "/pages/ChooserPage.qml"));
    life.properties = [](QObject *) { return QVariantMap{{QStringLiteral("name"), QStringLiteral("life")}}; };
    {
        DashboardWindow dashboard({life}, nullptr, settings);
        dashboard.show(DashboardSection::Life, std::nullopt);
        QQuickWindow *window = dashboard.window();
        ASSERT_NE(window, nullptr);
        QObject *chooser = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject *page = test::find(window, QStringLiteral("dashboardPage_life"));
            QQuickItem *item = page ? page->property("item").value<QQuickItem *>() : nullptr;
            chooser = item ? item->property("chooser").value<QObject *>() : nullptr;
            return chooser != nullptr;
        }, 10000));
        chooser->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
        QMetaObject::invokeMethod(chooser, "open");
        std::optional<test::ChosenRow> row;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = test::chosenRow(window, files.path())).has_value(); }, 10000));
        EXPECT_EQ(row->name, "april statement.csv");
        EXPECT_GE(test::contrast(row->text, row->fill), 4.5)
            << row->text.name().toStdString() << " on " << row->fill.name().toStdString();
        // The path bar over the list: the folder names read on it, and the marks between them show.
        std::optional<PathBar> bar;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = pathBar(window)).has_value(); }, 10000));
        EXPECT_EQ(bar->fill.alpha(), 255);
        for (const QColor &name : bar->names)
            EXPECT_GE(test::contrast(over(name, bar->fill), bar->fill), 4.5)
                << name.name(QColor::HexArgb).toStdString() << " on " << bar->fill.name().toStdString();
        // The up arrow and the separators; an icon drawn untinted (no colour) is the image's own
        // black.
        EXPECT_FALSE(bar->marks.isEmpty());
        for (const QColor &mark : bar->marks)
            EXPECT_GE(test::contrast(mark.alpha() == 0 ? QColor(Qt::black) : over(mark, bar->fill), bar->fill), 3.0)
                << mark.name(QColor::HexArgb).toStdString() << " on " << bar->fill.name().toStdString();
        QMetaObject::invokeMethod(chooser, "close");
    }
    QGuiApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkDesktops, ChooserOnADashboardPage, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Dark") : std::string("Light"); });

} // namespace
} // namespace mivel
