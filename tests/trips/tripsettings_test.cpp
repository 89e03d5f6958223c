// The Trips and Entry rules sections of Settings › Life: the host fields' checks, the directions
// host the trips page reads, and the sections loaded in Qt Quick over a real settings store,
// where each control writes the setting the trip features read and a bad host says so.

#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "trips/tripprep.h"
#include "trips/tripsettings.h"
#include "trips/tripviews.h"

#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace mivel::test {
namespace {

TEST(TripSettings, HostFieldsStoreOnlyWhatPassesTheirCheck)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    TripSettings trips(settings);
    struct Case {
        const char *key;
        const char *text;
        bool stored;
    } cases[] = {
        {"trips.mapsHost", "maps.example.org", true},
        {"trips.mapsHost", "  www.openstreetmap.org ", true},
        {"trips.mapsHost", "maps.example.org/evil", false},
        {"trips.mapsHost", "https://maps.example.org", false},
        {"trips.mapsHost", "maps..example.org", false},
        {"trips.mapsHost", "", true},
        {"trips.forecastHost", "https://api.open-meteo.com", true},
        {"trips.forecastHost", "https://forecast.example:8443", true},
        {"trips.forecastHost", "http://api.open-meteo.com", false},
        {"trips.forecastHost", "https://api.example.com/v1?x=1", false},
        {"trips.forecastHost", "https://me@api.example.com", false},
        {"trips.forecastHost", "api.example.com", false},
        {"trips.kayakHost", "https://www.kayak.de", true},
        {"trips.kayakHost", "file:///etc", false},
        {"trips.skyscannerHost", "https://www.skyscanner.it#x", false},
        {"trips.googleFlightsHost", "https://www.google.it", true},
    };
    for (const Case &c : cases) {
        settings.setValue(QString::fromLatin1(c.key), QStringLiteral("before"));
        const QString problem = trips.setHostText(QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        EXPECT_EQ(problem.isEmpty(), c.stored) << c.key << " " << c.text << ": " << problem.toStdString();
        EXPECT_EQ(trips.hostText(QString::fromLatin1(c.key)),
                  c.stored ? QString::fromLatin1(c.text).trimmed() : QStringLiteral("before"))
            << c.key << " " << c.text;
    }
    EXPECT_FALSE(trips.setHostText(QStringLiteral("life.passport"), QStringLiteral("DE")).isEmpty());
    EXPECT_TRUE(trips.hostText(QStringLiteral("life.passport")).isEmpty());
}

TEST(TripSettings, TheDirectionsHostIsTheStoredPlainHostElseTheUsualOne)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    EXPECT_EQ(mapsHost(settings), QString::fromLatin1(kUsualMapsHost));
    settings.setValue(QLatin1String(kMapsHostKey), QStringLiteral("www.openstreetmap.org"));
    EXPECT_EQ(mapsHost(settings), "www.openstreetmap.org");
    // written by hand into something that isn't a host
    settings.setValue(QLatin1String(kMapsHostKey), QStringLiteral("evil.example/?q="));
    EXPECT_EQ(mapsHost(settings), QString::fromLatin1(kUsualMapsHost));
    settings.setValue(QLatin1String(kMapsHostKey), 42);
    EXPECT_EQ(mapsHost(settings), QString::fromLatin1(kUsualMapsHost));
}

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

// Every setting the trip features read has its control here, and the control writes it.
TEST(TripSettingsView, EachControlWritesTheSettingTheTripsRead)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    LifeSettings life(settings);
    TripSettings trips(settings);
    TripPreparation prep;
    prep.settings = &settings;

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsSettingsSections.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(700, 1400);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("life"), QVariant::fromValue<QObject *>(&life)}, {QStringLiteral("trips"), QVariant::fromValue<QObject *>(&trips)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setWidth(640);
    window.show();

    // the visa check's switch
    QQuickItem *visa = named(item, QStringLiteral("visaCheck"));
    ASSERT_NE(visa, nullptr);
    QQuickItem *visaSwitch = named(visa, QStringLiteral("switch"));
    ASSERT_NE(visaSwitch, nullptr);
    EXPECT_TRUE(visaSwitch->property("checked").toBool());
    EXPECT_TRUE(prep.visaCheckOn());
    visaSwitch->setProperty("checked", false);
    QMetaObject::invokeMethod(visaSwitch, "toggled");
    EXPECT_FALSE(prep.visaCheckOn());
    // the trip autopilot's and the weather's
    for (const auto &[name, check] : {std::pair<QString, std::function<bool()>>{"tripsOn", [&] { return prep.tripsOn(); }},
                                      {"destinationWeather", [&] { return prep.weatherOn(); }}}) {
        QQuickItem *row = named(item, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        QQuickItem *toggle = named(row, QStringLiteral("switch"));
        const bool before = check();
        EXPECT_EQ(toggle->property("checked").toBool(), before) << name.toStdString();
        toggle->setProperty("checked", !before);
        QMetaObject::invokeMethod(toggle, "toggled");
        EXPECT_EQ(check(), !before) << name.toStdString();
    }

    // the passport: a country from the list
    QQuickItem *passport = named(item, QStringLiteral("passport"));
    ASSERT_NE(passport, nullptr);
    const QVariantList countries = passport->property("choices").toList();
    int germany = -1;
    for (int i = 0; i < countries.size(); ++i)
        if (countries[i].toMap().value("code").toString() == "DE")
            germany = i;
    ASSERT_GT(germany, 0);
    QMetaObject::invokeMethod(passport, "activated", Q_ARG(int, germany));
    EXPECT_EQ(prep.passportSetting(), "DE");
    ASSERT_TRUE(waitUntil([&] { return passport->property("currentIndex").toInt() == germany; }));

    // how early at the airport
    QQuickItem *airport = named(item, QStringLiteral("airportMinutes"));
    ASSERT_NE(airport, nullptr);
    const QVariantList minutes = airport->property("choices").toList();
    ASSERT_GT(minutes.size(), 2);
    QMetaObject::invokeMethod(airport, "activated", Q_ARG(int, 2));
    EXPECT_EQ(life.airportMinutes(), minutes[2].toMap().value("value").toInt());

    // a directions host that isn't one says so and stores nothing
    QQuickItem *maps = named(item, QStringLiteral("host_trips.mapsHost"));
    ASSERT_NE(maps, nullptr);
    QQuickItem *text = named(maps, QStringLiteral("text"));
    QQuickItem *problem = named(maps, QStringLiteral("problem"));
    ASSERT_TRUE(text && problem);
    text->setProperty("text", QStringLiteral("maps.example.org/?daddr=x"));
    QMetaObject::invokeMethod(text, "editingFinished");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->property("text").toString().startsWith("A host name")) << problem->property("text").toString().toStdString();
    EXPECT_EQ(mapsHost(settings), QString::fromLatin1(kUsualMapsHost));
    text->setProperty("text", QStringLiteral("www.openstreetmap.org"));
    QMetaObject::invokeMethod(text, "editingFinished");
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(mapsHost(settings), "www.openstreetmap.org");
    // the forecast host the packing list reads
    QQuickItem *forecast = named(item, QStringLiteral("host_trips.forecastHost"));
    ASSERT_NE(forecast, nullptr);
    QQuickItem *forecastText = named(forecast, QStringLiteral("text"));
    forecastText->setProperty("text", QStringLiteral("https://forecast.example"));
    QMetaObject::invokeMethod(forecastText, "editingFinished");
    EXPECT_EQ(prep.packingSources().forecastHost, "https://forecast.example");
}

} // namespace
} // namespace mivel::test
