// The phone link's views in Qt Quick over the real service: the pairing window's QR code drawn
// unsmoothed at a whole-number scale that zbarimg reads back as the pairing link, its code and
// countdown, its screens; Settings › Phone, whose switch stops and starts the link, whose rows
// name the phones as plain text with when they last connected, whose Remove ends a live session
// and which says why phones can't reach this computer only while the link is on.
#include "phone/linkservice.h"
#include "phone/pairingwindowmodel.h"
#include "phone/phonessection.h"
#include "phone/qml/pairingqrprovider.h"

#include "app/settingsstore.h"
#include "platform/fakeservicediscovery.h"
#include "platform/memorysecretstore.h"
#include "support/wait.h"
#include "ui/fakeappearancesettings.h"
#include "ui/themecolours.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));

QQuickItem *named(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> allItems(QQuickItem *item)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems())
        found << child << allItems(child);
    return found;
}

QString zbar(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    EXPECT_TRUE(process.waitForFinished(20000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class PhoneViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        phones = std::make_unique<PairedPhones>(dir.filePath(QStringLiteral("phones.json")), secrets);
        LinkService::Parts parts{*settings, *phones, std::nullopt, QStringLiteral("Ana's Studio")};
        parts.discovery = &discovery;
        service = std::make_unique<LinkService>(parts);
        prepareUiKit(engine);
        preparePhoneViews(engine);
    }

    // Loads a view of the module into a window of that size.
    QQuickItem *load(const QString &file, const QVariantMap &properties, QSize size)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Phone/") + file));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady())
            return nullptr;
        made.reset(component.createWithInitialProperties(properties));
        auto *item = qobject_cast<QQuickItem *>(made.get());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (!item)
            return nullptr;
        window.resize(size);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(size));
        window.show();
        return item;
    }

    QJsonObject phone(const QString &scenario, QStringList extra, const std::function<void()> &meanwhile = {})
    {
        QProcess process;
        QStringList args{QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(service->port()), scenario,
                         QStringLiteral("--key-file"), dir.filePath(QStringLiteral("key"))};
        process.start(QStringLiteral("/usr/bin/python3"), args + extra);
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    FakeServiceDiscovery discovery;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PairedPhones> phones;
    std::unique_ptr<LinkService> service;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
};

} // namespace

// The provider scales by the largest whole number that fits, so no module is wider than another.
TEST(PairingQrProvider, ScalesByWholeNumbersOnly)
{
    const QString link = QStringLiteral("mivan://pair?code=ABCDEFGH&mac=6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8&name=Desk");
    const QImage modules = pairingQr(link);
    ASSERT_FALSE(modules.isNull());
    for (const QSize fit : {QSize(240, 240), QSize(100, 100), QSize(modules.width() * 3 - 1, 500), QSize(10, 10)}) {
        const QImage scaled = scaledPairingQr(link, fit);
        const int factor = scaled.width() / modules.width();
        EXPECT_EQ(scaled.width() % modules.width(), 0) << fit.width();
        EXPECT_EQ(factor, std::max(1, std::min(fit.width(), fit.height()) / modules.width())) << fit.width();
        EXPECT_EQ(scaled.size(), modules.size() * factor);
    }
    PairingQrProvider provider;
    QSize size;
    const QImage served = provider.requestImage(QString::fromLatin1(link.toUtf8().toHex()), &size, QSize(240, 240));
    EXPECT_EQ(served.size(), size);
    EXPECT_EQ(served, scaledPairingQr(link, QSize(240, 240)));
    EXPECT_TRUE(provider.requestImage(QStringLiteral("zz"), &size, QSize(240, 240)).isNull()) << "not hex: no code";
}

TEST_F(PhoneViewsTest, ThePairingWindowDrawsASharpCodeThatReadsBackAsTheLink)
{
    PairingWindowModel model(*service);
    model.open();
    QQuickItem *view = load(QStringLiteral("PairingView.qml"), {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}},
                            QSize(460, 600));
    ASSERT_NE(view, nullptr);
    QQuickItem *qr = named(view, QStringLiteral("pairingQr"));
    ASSERT_NE(qr, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return qr->property("status").toInt() == 1 && qr->width() > 0; }));
    const int modules = pairingQr(model.pairingUrl()).width();
    EXPECT_EQ(int(qr->width()) % modules, 0) << "a whole number of pixels per module";
    EXPECT_LE(qr->width(), 240);
    EXPECT_GT(qr->width(), 240 - modules);

    const QImage shot = window.grabWindow();
    const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
    const QImage drawn = shot.copy(box.toAlignedRect());
    QSet<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(drawn.pixel(x, y) & 0xffffff);
    EXPECT_EQ(colours, (QSet<QRgb>{0x000000, 0xffffff})) << "unsmoothed: black and white only";
    const QString file = dir.filePath(QStringLiteral("window.png"));
    ASSERT_TRUE(shot.save(file));
    EXPECT_EQ(zbar(file), model.pairingUrl());

    const QString code = *service->offer().code();
    EXPECT_EQ(named(view, QStringLiteral("pairingCode"))->property("text").toString(), code.left(4) + QLatin1Char(' ') + code.mid(4));
    EXPECT_EQ(named(view, QStringLiteral("pairingValidity"))->property("text").toString(), QStringLiteral("Works once, for 9:59"));

    // Trouble reaching this computer replaces the note that all is encrypted.
    QQuickItem *note = named(view, QStringLiteral("pairingNote"));
    EXPECT_TRUE(note->property("text").toString().startsWith(QStringLiteral("Both on the same Wi-Fi")));
    discovery.setDaemonRunning(false);
    ASSERT_TRUE(test::waitUntil([&] { return note->property("text").toString().contains(QStringLiteral("Avahi")); }))
        << note->property("text").toString().toStdString();

    // Used up: the code goes, "New code" brings one.
    service->offer().withdraw();
    QQuickItem *problem = named(view, QStringLiteral("pairingProblem"));
    ASSERT_TRUE(test::waitUntil([&] { return problem->isVisible(); }));
    EXPECT_EQ(problem->property("text").toString(), QStringLiteral("The code was used or has expired."));
    EXPECT_FALSE(qr->isVisible());
    model.newCode();
    EXPECT_TRUE(test::waitUntil([&] { return qr->isVisible() && !problem->isVisible(); }));
}

TEST_F(PhoneViewsTest, APairedPhoneIsNamedAsPlainText)
{
    PairingWindowModel model(*service);
    model.open();
    QQuickItem *view = load(QStringLiteral("PairingView.qml"), {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}},
                            QSize(460, 600));
    ASSERT_NE(view, nullptr);
    const QString code = *service->offer().code();
    phone(QStringLiteral("pair-hangup"),
          {QStringLiteral("--code"), code.left(4).toLower() + QLatin1Char('-') + code.mid(4).toLower(), QStringLiteral("--name"),
           QStringLiteral("<b>Ana</b>'s phone")});
    QQuickItem *paired = named(view, QStringLiteral("pairedText"));
    ASSERT_TRUE(test::waitUntil([&] { return paired->isVisible(); }));
    EXPECT_EQ(paired->property("text").toString(), QStringLiteral("Paired with <b>Ana</b>'s phone"));
    EXPECT_EQ(paired->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(named(view, QStringLiteral("pairingQr"))->isVisible());
}

TEST_F(PhoneViewsTest, SettingsListsThePhonesAndTheSwitchAndRemoveAct)
{
    service->start();
    // Paired through the window's model, then a live session.
    {
        PairingWindowModel model(*service);
        model.open();
        const QString code = *service->offer().code();
        phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), code, QStringLiteral("--name"), QStringLiteral("Ana's phone")});
        ASSERT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
    }
    int pairingShown = 0;
    PhonesSection section({*service, *phones, *settings, [&] { ++pairingShown; }});
    QQuickItem *page = load(QStringLiteral("PhoneSettingsTab.qml"),
                            {{QStringLiteral("section"), QVariant::fromValue<QObject *>(&section)}}, QSize(640, 500));
    ASSERT_NE(page, nullptr);
    const auto shownTexts = [&] {
        QStringList texts;
        for (QQuickItem *item : allItems(page))
            if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0)
                texts << item->property("text").toString();
        return texts;
    };
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Ana's phone")));
    EXPECT_TRUE(shownTexts().filter(QStringLiteral("Last connected ")).size() == 1) << shownTexts().join('|').toStdString();

    // "Pair a phone…" opens the window while the link is on.
    QQuickItem *pair = named(page, QStringLiteral("pairPhoneButton"));
    ASSERT_NE(pair, nullptr);
    QMetaObject::invokeMethod(pair, "clicked");
    EXPECT_EQ(pairingShown, 1);

    // Remove, pressed during a live session, hangs it up at once.
    // The rows are made again as the list changes: the button is looked up when it is pressed.
    const auto removeButton = [&]() -> QQuickItem * {
        for (QQuickItem *item : allItems(page))
            if (item->property("text").toString() == QStringLiteral("Remove"))
                return item;
        return nullptr;
    };
    ASSERT_NE(removeButton(), nullptr);
    QElapsedTimer took;
    took.start();
    const QJsonObject out = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("15")}, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 1; }, std::chrono::seconds(20)));
        EXPECT_TRUE(test::waitUntil([&] { return shownTexts().filter(QStringLiteral("connected now")).size() == 1; }));
        QQuickItem *remove = removeButton();
        ASSERT_NE(remove, nullptr);
        QMetaObject::invokeMethod(remove, "clicked");
    });
    EXPECT_TRUE(out.value(QLatin1String("hungUp")).toBool() || out.value(QLatin1String("closedEarly")).toBool());
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_TRUE(test::waitUntil([&] { return !shownTexts().contains(QStringLiteral("Ana's phone")); }));
    EXPECT_FALSE(phones->isPaired(kPhoneID));

    // The link's trouble shows while it is on; the switch off stops it and the pairing button.
    discovery.setDaemonRunning(false);
    QQuickItem *problem = named(page, QStringLiteral("phoneLinkProblem"));
    ASSERT_TRUE(test::waitUntil([&] { return problem->isVisible(); }));
    EXPECT_TRUE(problem->property("text").toString().contains(QStringLiteral("Avahi"))) << problem->property("text").toString().toStdString();
    QQuickItem *toggle = named(named(page, QStringLiteral("phoneLinkSwitch")), QStringLiteral("switch"));
    ASSERT_NE(toggle, nullptr);
    toggle->setProperty("checked", false);
    QMetaObject::invokeMethod(toggle, "toggled");
    EXPECT_FALSE(service->listening());
    EXPECT_FALSE(linkEnabled(*settings));
    EXPECT_FALSE(pair->isEnabled());
    EXPECT_FALSE(problem->isVisible()) << "a link that is off has no trouble to tell";
    QMetaObject::invokeMethod(pair, "clicked");
    EXPECT_EQ(pairingShown, 1);
    // And on again: it listens, and the daemon's return clears the trouble.
    toggle->setProperty("checked", true);
    QMetaObject::invokeMethod(toggle, "toggled");
    EXPECT_TRUE(service->listening());
    EXPECT_TRUE(linkEnabled(*settings));
    discovery.setDaemonRunning(true);
    EXPECT_TRUE(test::waitUntil([&] { return !problem->isVisible(); }));
}

// Settings › Phone is a page of the settings window: its buttons take the window's colours (light
// in the light look), not a dark chip on a light page.
TEST_F(PhoneViewsTest, SettingsButtonsAreTheWindowsOwnInTheLightLook)
{
    PhonesSection section({*service, *phones, *settings, [] {}});
    FakeAppearanceSettings appearance;
    appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    appearance.setReduceMotion(true);
    UiServices::instance().setAppearance(&appearance);
    window.setColor(ThemeColours::windowFill(Appearance::Light));
    QQuickItem *page = load(QStringLiteral("PhoneSettingsTab.qml"),
                            {{QStringLiteral("section"), QVariant::fromValue<QObject *>(&section)}}, QSize(640, 400));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *pair = named(page, QStringLiteral("pairPhoneButton"));
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return pair->width() > 0; }));
    const QImage shot = window.grabWindow();
    // Just inside the button's top left corner, clear of its border and label.
    const QPointF at = pair->mapToScene(QPointF(3, 3));
    EXPECT_GT(shot.pixelColor(at.toPoint()).lightnessF(), 0.6);
    made.reset();
    UiServices::instance().setAppearance(nullptr);
}
