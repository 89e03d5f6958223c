// The trip views loaded in a Qt Quick window the way the chat and the dashboard make them: the
// trip card from a chat item's value, the journey with its steps and the flight map in both its
// pictures.
#include "trips/airports.h"
#include "trips/tripviews.h"
#include "trips/tripvalue.h"

#include "support/wait.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/finditem.h"

using namespace mivel;

namespace {

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}


Trip booked(const QString &toCode)
{
    Trip trip;
    trip.kind = Trip::Kind::Flight;
    trip.carrier = QStringLiteral("Lufthansa");
    trip.number = QStringLiteral("LH 1234");
    trip.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    trip.to = {toCode, QStringLiteral("Munich")};
    trip.departs = QDateTime::currentDateTime().addSecs(3 * 3600);
    trip.arrives = trip.departs.addSecs(5400);
    trip.gate = QStringLiteral("B12");
    trip.seat = QStringLiteral("14A");
    trip.source = QStringLiteral("Mail \u00B7 Lufthansa");
    return trip;
}

struct Shown {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *item = nullptr;
    TripViewServices services;

    void show(const char *file, const QVariantMap &properties, QSizeF size)
    {
        if (!services.lookups.stayName)
            services.lookups.stayName = [](const Trip &) { return std::optional<QString>(QStringLiteral("Hotel Bavaria")); };
        prepareTripViews(engine, services);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/") + QLatin1String(file)));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        made.reset(component.createWithInitialProperties(properties));
        ASSERT_TRUE(made) << component.errorString().toStdString();
        item = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(item);
        window.resize(size.toSize());
        item->setParentItem(window.contentItem());
        item->setWidth(size.width());
        window.show();
    }
};

QString textOf(QQuickItem *root, const char *name)
{
    QQuickItem *item = findItem(root, QLatin1String(name));
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

TEST(TripViewsQml, TheChatsTripCardShowsTheTripFromItsValue)
{
    Shown shown;
    shown.show("TripCard.qml", {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}}, QSizeF(420, 300));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(textOf(shown.item, "name"), QStringLiteral("Lufthansa \u00B7 LH 1234"));
    QQuickItem *status = findItem(shown.item, QStringLiteral("status"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->childItems().first()->property("text").toString().startsWith(QStringLiteral("In 2 h ")))
        << status->childItems().first()->property("text").toString().toStdString();
    EXPECT_EQ(textOf(shown.item, "duration"), QStringLiteral("1 h 30"));
    QStringList facts;
    for (QQuickItem *value : test::itemsNamed(shown.item, QStringLiteral("factValue")))
        facts << value->property("text").toString();
    EXPECT_EQ(facts, (QStringList{QStringLiteral("B12"), QStringLiteral("14A"), QStringLiteral("Hotel Bavaria")}));
    EXPECT_EQ(textOf(shown.item, "source"), QStringLiteral("\u00B7 from Mail"));
    EXPECT_TRUE(textOf(shown.item, "leaveByText").startsWith(QStringLiteral("Be at the airport by ")));
    EXPECT_GT(shown.item->height(), 100);

    // A trip typed in by hand was read from nowhere: no "· from" after the leave-by line.
    Trip typed = booked(QStringLiteral("MUC"));
    typed.source.clear();
    Shown bare;
    bare.show("TripCard.qml", {{QStringLiteral("value"), tripValue(typed)}}, QSizeF(420, 300));
    if (HasFatalFailure())
        return;
    QQuickItem *source = findItem(bare.item, QStringLiteral("source"));
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->isVisible());
    EXPECT_TRUE(findItem(bare.item, QStringLiteral("leaveByText"))->isVisible());
}

// In the panel's thread the trip card stands inset 14 on a faint panel of radius 18, as the
// promise card does.
TEST(TripViewsQml, TheThreadsTripCardStandsInsetOnItsPanel)
{
    Shown shown;
    shown.show("TripThreadCard.qml", {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}},
               QSizeF(420, 300));
    if (HasFatalFailure())
        return;
    QQuickItem *panel = findItem(shown.item, QStringLiteral("tripThreadPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->property("radius").toDouble(), 18);
    EXPECT_EQ(panel->size(), shown.item->size());
    QQuickItem *name = findItem(shown.item, QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Lufthansa \u00B7 LH 1234"));
    QQuickItem *card = name;
    while (card->parentItem() && card->parentItem() != shown.item)
        card = card->parentItem();
    EXPECT_EQ(card->position(), QPointF(14, 14));
    EXPECT_EQ(card->width(), 420 - 28);
    EXPECT_EQ(shown.item->implicitHeight(), card->height() + 28);
}

// The visible texts that end in "…", each with whether it shows its whole text on hover.
QList<std::pair<QString, bool>> cutTexts(QQuickItem *root)
{
    QList<std::pair<QString, bool>> cut;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->property("truncated").toBool()) {
            // A cut text is one line, whatever draws it inside (a sized text's own label).
            cut.append({child->property("text").toString(),
                        child->findChild<QObject *>(QStringLiteral("cutTextTip")) != nullptr});
            continue;
        }
        cut << cutTexts(child);
    }
    return cut;
}

// A line cut short for want of room shows its whole text on hover.
TEST(TripViewsQml, ACutLineShowsItsWholeTextOnHover)
{
    Trip long_ = booked(QStringLiteral("MUC"));
    long_.carrier = QStringLiteral("Deutsche Lufthansa Aktiengesellschaft Regional");
    long_.source = QStringLiteral("Mail \u00B7 Your booking confirmation for the flight to Munich");
    const QVariantMap item{{QStringLiteral("id"), QStringLiteral("p0")},
                           {QStringLiteral("title"), QStringLiteral("A change of clothes in your carry-on, and socks")},
                           {QStringLiteral("checked"), false}};
    const struct {
        const char *file;
        QVariantMap properties;
    } cases[] = {
        {"TripCard.qml", {{QStringLiteral("value"), tripValue(long_)}}},
        {"PackingList.qml",
         {{QStringLiteral("title"), QStringLiteral("Pack for Santa Cruz de la Sierra and the lowlands")},
          {QStringLiteral("items"), QVariantList{item}}}},
    };
    for (const auto &c : cases) {
        Shown shown;
        shown.show(c.file, c.properties, QSizeF(180, 300));
        if (HasFatalFailure())
            return;
        QList<std::pair<QString, bool>> cut;
        EXPECT_TRUE(test::waitUntil([&] {
            cut = cutTexts(shown.item);
            return !cut.isEmpty();
        })) << c.file;
        for (const auto &[text, tip] : cut)
            EXPECT_TRUE(tip) << c.file << ": " << text.toStdString();
    }
}

TEST(TripViewsQml, TheFullCardPlacesThePreparationRowWithTheStoredTripAndItsPackingList)
{
    for (const bool compact : {false, true}) {
        Shown shown;
        QStringList asked;
        shown.services.lookups.packing = [&asked](const Trip &trip) {
            asked << trip.number;
            return QVariantMap{{QStringLiteral("items"),
                                QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("passport")},
                                                         {QStringLiteral("title"), QStringLiteral("Passport")}}}}};
        };
        shown.show("TripCard.qml",
                   {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}, {QStringLiteral("compact"), compact}},
                   QSizeF(420, 340));
        if (HasFatalFailure())
            return;
        QQuickItem *row = findItem(shown.item, QStringLiteral("preparation"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->isVisible(), !compact) << compact;
        if (compact)
            continue;
        // The row gets the trip as it is stored (its keys, its times as text), not the card's value.
        const QVariantMap trip = row->property("trip").toMap();
        EXPECT_EQ(trip.value(QStringLiteral("number")).toString(), QStringLiteral("LH 1234"));
        EXPECT_EQ(trip.value(QStringLiteral("from")).toMap().value(QStringLiteral("code")).toString(), QStringLiteral("FCO"));
        EXPECT_EQ(row->property("model").value<QObject *>()->property("trip").toMap(), trip);
        EXPECT_TRUE(asked.contains(QStringLiteral("LH 1234")));
        const QVariantList items = row->property("packing").toMap().value(QStringLiteral("items")).toList();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Passport"));
        // It sits between the facts and the leave-by line.
        QQuickItem *facts = findItem(shown.item, QStringLiteral("facts"));
        QQuickItem *leaveBy = findItem(shown.item, QStringLiteral("leaveBy"));
        ASSERT_TRUE(facts && leaveBy);
        EXPECT_GE(row->y(), facts->y() + facts->height());
        EXPECT_LE(row->y() + row->height(), leaveBy->y());
    }
}

TEST(TripViewsQml, AValueThatIsNoTripShowsNoCard)
{
    Shown shown;
    shown.show("TripCard.qml", {{QStringLiteral("value"), QVariantMap{{QStringLiteral("kind"), QStringLiteral("bus")}}}},
               QSizeF(420, 300));
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(shown.item->isVisible());
}

TEST(TripViewsQml, TheJourneyListsTheStepsBesideTheMap)
{
    Shown shown;
    shown.show("TripJourney.qml", {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}}, QSizeF(1200, 600));
    if (HasFatalFailure())
        return;
    const QList<QQuickItem *> steps = test::itemsNamed(shown.item, QStringLiteral("step"));
    // Check-in, airport, boarding, take off, land and hotel; no leave time was given.
    ASSERT_EQ(steps.size(), 6);
    QStringList titles;
    for (QQuickItem *step : steps)
        titles << findItem(step, QStringLiteral("stepTitle"))->property("text").toString();
    EXPECT_EQ(titles.first(), QStringLiteral("Check-in opens"));
    EXPECT_EQ(titles.last(), QStringLiteral("Check in at Hotel Bavaria"));
    // The last row has no connector below it.
    EXPECT_FALSE(findItem(steps.last(), QStringLiteral("connector"))->isVisible());
    EXPECT_TRUE(findItem(steps.first(), QStringLiteral("connector"))->isVisible());
    QQuickItem *card = findItem(shown.item, QStringLiteral("journeyCard"));
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(card->width(), 380);
    EXPECT_TRUE(findItem(shown.item, QStringLiteral("flightMap")));
}

// A stay or a carrier with a long name keeps every step's title and detail inside the card: cut
// with "…", shown whole under the pointer. The next step's dot glows.
TEST(TripViewsQml, TheJourneysLongStepsStayInsideTheCard)
{
    Shown shown;
    shown.services.lookups.stayName = [](const Trip &) {
        return std::optional<QString>(QStringLiteral("Hotel Principe di Savoia Milano, Dorchester Collection"));
    };
    Trip trip = booked(QStringLiteral("MUC"));
    trip.carrier = QStringLiteral("Deutsche Lufthansa Aktiengesellschaft Regional");
    shown.show("TripJourney.qml", {{QStringLiteral("value"), tripValue(trip)}}, QSizeF(1200, 600));
    if (HasFatalFailure())
        return;
    QQuickItem *card = findItem(shown.item, QStringLiteral("journeyCard"));
    ASSERT_TRUE(card);
    QList<QQuickItem *> texts;
    ASSERT_TRUE(test::waitUntil([&] {
        texts = test::itemsNamed(shown.item, QStringLiteral("stepTitle")) + test::itemsNamed(shown.item, QStringLiteral("stepDetail"));
        return texts.size() >= 6;
    }));
    QTest::qWait(50);
    for (QQuickItem *text : texts) {
        if (!text->isVisible())
            continue;
        const QRectF box = text->mapRectToItem(card, QRectF(0, 0, text->width(), text->height()));
        EXPECT_LE(box.right(), card->width() - 26 + 0.5) << text->property("text").toString().toStdString();
    }
    const QList<std::pair<QString, bool>> cut = cutTexts(card);
    EXPECT_FALSE(cut.isEmpty()) << "the stay's name is cut";
    for (const auto &[text, tip] : cut)
        EXPECT_TRUE(tip) << text.toStdString();
    QList<QQuickItem *> glows;
    for (QQuickItem *glow : test::itemsNamed(card, QStringLiteral("nextGlow")))
        if (glow->isVisible())
            glows << glow;
    ASSERT_EQ(glows.size(), 1) << "the next step's dot, and only it, glows";
    EXPECT_DOUBLE_EQ(glows.first()->property("blur").toDouble(), 5);
}

TEST(TripViewsQml, TheFlightMapDrawsTheMapForKnownAirportsAndTheArcOtherwise)
{
    ASSERT_TRUE(airport(QStringLiteral("MUC")));
    for (const auto &[code, map] : {std::pair{QStringLiteral("MUC"), true}, std::pair{QStringLiteral("QQQ"), false}}) {
        Shown shown;
        shown.show("FlightMap.qml", {{QStringLiteral("value"), tripValue(booked(code))}}, QSizeF(600, 360));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(findItem(shown.item, QStringLiteral("map"))->isVisible(), map) << code.toStdString();
        EXPECT_EQ(findItem(shown.item, QStringLiteral("arc"))->isVisible(), !map) << code.toStdString();
        EXPECT_EQ(textOf(shown.item, "route"), QStringLiteral("Rome \u2192 Munich"));
        EXPECT_EQ(findItem(shown.item, QStringLiteral("distance"))->isVisible(), map) << code.toStdString();
        // The map draws the land under Rome and Munich; the arc draws none.
        QQuickItem *land = findItem(shown.item, QStringLiteral("land"));
        ASSERT_TRUE(land);
        EXPECT_EQ(land->property("count").toInt() > 0, map) << code.toStdString();
    }
}

// The map's two airport pills glow in the accent at 60 %, 6 points out, drawn without shader
// effects; the drawn arc's pills don't glow.
TEST(TripViewsQml, TheMapsAirportPillsGlow)
{
    for (const auto &[code, map] : {std::pair{QStringLiteral("MUC"), true}, std::pair{QStringLiteral("QQQ"), false}}) {
        Shown shown;
        shown.show("FlightMap.qml", {{QStringLiteral("value"), tripValue(booked(code))}}, QSizeF(600, 360));
        if (HasFatalFailure())
            return;
        QList<QQuickItem *> glows = test::itemsNamed(shown.item, QStringLiteral("labelGlow"));
        glows.removeIf([](const QQuickItem *g) { return !g->isVisible(); });
        ASSERT_EQ(glows.size(), map ? 2 : 0) << code.toStdString();
        for (QQuickItem *glow : glows) {
            const QList<QQuickItem *> layers = test::itemsNamed(glow, QStringLiteral("flatShadowLayer"));
            ASSERT_FALSE(layers.isEmpty());
            double clear = 1;
            double widest = 0;
            for (const QQuickItem *layer : layers) {
                clear *= 1 - layer->property("color").value<QColor>().alphaF();
                widest = std::max(widest, layer->width());
            }
            EXPECT_NEAR(1 - clear, 0.6, 0.005);
            EXPECT_NEAR(widest - glow->width(), 12, 0.01);
            EXPECT_EQ(layers.first()->property("color").value<QColor>().rgb(), QColor(0xF4, 0x72, 0xB6).rgb());
        }
    }
}

// The route line runs from pale pink at the departure to the accent at the arrival: the
// pink pixels near its start are paler (more green in them) than those near its end.
TEST(TripViewsQml, TheMapsRouteLineFadesFromPalePinkToTheAccent)
{
    Shown shown;
    shown.show("FlightMap.qml", {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}}, QSizeF(600, 360));
    if (HasFatalFailure())
        return;
    QQuickItem *line = findItem(shown.item, QStringLiteral("routeLine"));
    ASSERT_TRUE(line);
    const QVariantList points = line->property("points").toList();
    ASSERT_GE(points.size(), 20);
    QImage image;
    // the canvas paints once it is shown
    ASSERT_TRUE(mivel::test::waitUntil([&] {
        image = shown.window.grabWindow();
        const QPointF mid = points[points.size() / 2].toPointF() * image.devicePixelRatio();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (QColor(image.pixel(QPoint(int(mid.x()) + dx, int(mid.y()) + dy))).red() > 200)
                    return true;
        return false;
    }));
    // The mean green of the pink pixels about the points of one stretch of the line.
    const auto green = [&](qsizetype from, qsizetype to) {
        double sum = 0;
        int count = 0;
        for (qsizetype i = from; i < to; ++i) {
            const QPointF at = points[i].toPointF() * image.devicePixelRatio();
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QPoint p(int(at.x()) + dx, int(at.y()) + dy);
                    if (!image.rect().contains(p))
                        continue;
                    const QColor c(image.pixel(p));
                    if (c.red() > 230 && c.blue() > 160) {
                        sum += c.green();
                        ++count;
                    }
                }
        }
        return count ? sum / count : -1.0;
    };
    const qsizetype n = points.size();
    // Clear of the two airports' pills.
    const double start = green(n / 8, n / 4), end = green(n - n / 4, n - n / 8);
    ASSERT_GT(start, 0);
    ASSERT_GT(end, 0);
    EXPECT_GT(start, end + 15) << start << " " << end;
}

TEST(TripViewsQml, TheRouteBandLoadsWithBothEnds)
{
    Shown shown;
    shown.show("RouteRow.qml",
               {{QStringLiteral("value"), tripValue(booked(QStringLiteral("MUC")))}, {QStringLiteral("hero"), true},
                {QStringLiteral("middle"), QStringLiteral("1 h 30")}},
               QSizeF(600, 160));
    if (HasFatalFailure())
        return;
    QQuickItem *departure = findItem(shown.item, QStringLiteral("departure"));
    QQuickItem *arrival = findItem(shown.item, QStringLiteral("arrival"));
    ASSERT_TRUE(departure && arrival);
    EXPECT_EQ(textOf(departure, "place"), QStringLiteral("FCO"));
    EXPECT_EQ(textOf(arrival, "city"), QStringLiteral("Munich"));
    EXPECT_EQ(textOf(shown.item, "middleText"), QStringLiteral("1 h 30"));
    EXPECT_LT(departure->x() + departure->width(), arrival->x());
}

// The trip views' texts between whole pixels, over a trip two days ahead (so the card names the
// days): each text of that name shown is drawn at its size. A sized text lays out the next whole
// size and draws it scaled down, so what shows is the pixel size times the scale.
TEST(TripViewsQml, TheHalfSizeTextsAreDrawnAtTheirSizes)
{
    Trip later = booked(QStringLiteral("MUC"));
    later.departs = QDateTime::currentDateTime().addDays(2);
    later.arrives = later.departs.addSecs(5400);
    const QVariantMap board{{QStringLiteral("symbol"), QStringLiteral("airplane.departure")},
                            {QStringLiteral("heading"), QString::fromUtf8("Munich · LH 1234")},
                            {QStringLiteral("days"), QStringLiteral("02")},
                            {QStringLiteral("hours"), QStringLiteral("00")},
                            {QStringLiteral("minutes"), QStringLiteral("00")}};
    struct Row {
        const char *file;
        QVariantMap properties;
        const char *name;
        double size;
    };
    const Row rows[]{
        {"TripCard.qml", {{QStringLiteral("value"), tripValue(later)}}, "day", 11.5},
        {"TripCard.qml", {{QStringLiteral("value"), tripValue(later)}}, "factLabel", 11.5},
        {"TripJourney.qml", {{QStringLiteral("value"), tripValue(later)}}, "date", 13.5},
        {"TripJourney.qml", {{QStringLiteral("value"), tripValue(later)}}, "stepTitle", 14.5},
        {"TripJourney.qml", {{QStringLiteral("value"), tripValue(later)}}, "stepDetail", 12.5},
        {"DepartureBoard.qml", {{QStringLiteral("board"), board}}, "boardHeading", 12.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.name);
        Shown shown;
        shown.show(row.file, row.properties, QSizeF(1200, 600));
        if (HasFatalFailure())
            return;
        QList<QQuickItem *> texts;
        for (QQuickItem *text : test::itemsNamed(shown.item, QLatin1String(row.name)))
            if (text->isVisible() && !text->property("text").toString().isEmpty())
                texts << text;
        EXPECT_FALSE(texts.isEmpty()) << "none shown";
        for (QQuickItem *text : texts) {
            auto *label = text->property("label").value<QQuickItem *>();
            QQuickItem *drawn = label ? label : text;
            EXPECT_DOUBLE_EQ(drawn->property("font").value<QFont>().pixelSize() * drawn->scale(), row.size)
                << text->property("text").toString().toStdString();
        }
    }
}
