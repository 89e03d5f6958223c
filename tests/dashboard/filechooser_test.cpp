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
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = test::chosenRow(window)).has_value(); }, 10000));
        EXPECT_EQ(row->name, "april statement.csv");
        EXPECT_GE(test::contrast(row->text, row->fill), 4.5)
            << row->text.name().toStdString() << " on " << row->fill.name().toStdString();
        QMetaObject::invokeMethod(chooser, "close");
    }
    QGuiApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkDesktops, ChooserOnADashboardPage, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Dark") : std::string("Light"); });

} // namespace
} // namespace mivel
