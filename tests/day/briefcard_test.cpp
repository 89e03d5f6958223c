// Today's brief as the chat's card, in a window: the greeting, the weather and the rows; a to-do
// ticked and a promise settled leave the card with an Undo that brings them back and undoes the
// change; a to-do that can't be marked stays and the card says why.
#include "brief/briefpromiserow.h"
#include "day/briefcard.h"
#include "day/qml/dayviews.h"

#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

struct Marks final : brief::PromiseMarks {
    QStringList marked; // "<text>|<not needed>"
    int unmarked = 0;
    std::function<void()> setMarked(const brief::Promise &promise, bool notNeeded) override
    {
        marked << promise.text + (notNeeded ? QStringLiteral("|not needed") : QStringLiteral("|done"));
        return [this] { ++unmarked; };
    }
};

struct Done {
    QStringList completed;
    QStringList reopened;
};

brief::Brief sampleBrief()
{
    brief::Brief b;
    b.greeting = QStringLiteral("Good morning");
    b.date = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    brief::Event standup;
    standup.title = QStringLiteral("Standup <b>");
    standup.start = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    standup.end = standup.start.addSecs(900);
    b.events = {standup};
    b.reminders = {{QStringLiteral("uid-rent"), QStringLiteral("Pay rent"), std::nullopt, QStringLiteral("Home"), {}},
                   {QStringLiteral("uid-locked"), QStringLiteral("Call the bank"), std::nullopt, {}, {}}};
    brief::Promise slides;
    slides.text = QStringLiteral("I'll send you the slides");
    slides.to = QStringLiteral("Anna");
    slides.at = b.date.addDays(-1);
    brief::Promise lunch;
    lunch.text = QStringLiteral("Let's do lunch next week");
    lunch.to = QStringLiteral("Ben");
    lunch.at = b.date.addDays(-3);
    b.promises = {slides, lunch};
    b.weather = brief::Weather{QStringLiteral("Berlin"), 7, 9, 2, 40, QStringLiteral("cloud.drizzle.fill"), QStringLiteral("Drizzle")};
    return b;
}

// The first item under `root` by the item tree (a repeater's rows are no QObject children).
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

QStringList titles(const QVariantList &rows)
{
    QStringList list;
    for (const QVariant &row : rows)
        list << row.toMap().value(QStringLiteral("title")).toString();
    return list;
}

// The app's speaker as the card sees it: speaking from a speak until a stop or the end.
class StandInSpeaker final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
public:
    bool speaking() const { return m_speaking; }
    void set(bool on)
    {
        if (on == m_speaking)
            return;
        m_speaking = on;
        Q_EMIT speakingChanged();
    }
    QStringList said;
    int stops = 0;
Q_SIGNALS:
    void speakingChanged();

private:
    bool m_speaking = false;
};

} // namespace

TEST(BriefCard, SettlesToDosAndPromisesWithAnUndo)
{
    auto marks = std::make_shared<Marks>();
    Done done;
    int reloads = 0;
    BriefCardServices services;
    services.complete = [&done](const brief::Reminder &r) -> std::expected<Undoable, QString> {
        if (r.id == QLatin1String("uid-locked"))
            return std::unexpected(QStringLiteral("the list is read-only"));
        done.completed << r.id;
        Undoable undo;
        undo.run = [&done, id = r.id]() -> std::expected<void, QString> {
            done.reopened << id;
            return {};
        };
        return undo;
    };
    services.marks = marks;
    services.reloadDashboard = [&reloads] { ++reloads; };
    BriefCardModel::setServices(services);

    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/BriefCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const Card card = briefCard(sampleBrief());
    const QVariantMap value = card.as<Card::Area>()->payload.toVariantMap();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("value"), value}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(420, 700);
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setWidth(420);
    window.show();
    QObject *model = item->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);

    QQuickItem *greeting = findItem(item, QStringLiteral("greeting"));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->property("text").toString(), QStringLiteral("Good morning"));
    EXPECT_EQ(greeting->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(model->property("weather").toMap().value(QStringLiteral("line")).toString(),
              QStringLiteral("7° Drizzle · 40% rain · Berlin"));
    EXPECT_EQ(titles(model->property("events").toList()), QStringList{QStringLiteral("Standup <b>")});
    EXPECT_GT(item->height(), 200);

    QObject *undoBar = model->property("undoBar").value<QObject *>();
    ASSERT_NE(undoBar, nullptr);
    const struct {
        const char *row;    // the row's button
        const char *button; // inside it
        QStringList reminders;
        QStringList promises;
        QString offer;
    } steps[] = {
        {"reminder_uid-rent", "tick", {"Call the bank"}, {"Send Anna the slides", "Let's do lunch next week"}, "Pay rent — done"},
        {"promise_1", "notNeeded", {"Pay rent", "Call the bank"}, {"Send Anna the slides"}, "Let's do lunch next week — not needed"},
        {"promise_0", "done", {"Pay rent", "Call the bank"}, {"Let's do lunch next week"}, "Send Anna the slides — done"},
    };
    for (const auto &s : steps) {
        QQuickItem *row = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (row = findItem(item, QLatin1String(s.row))) != nullptr; })) << s.row;
        QQuickItem *button = findItem(row, QLatin1String(s.button));
        ASSERT_TRUE(button) << s.row;
        QMetaObject::invokeMethod(button, "clicked");
        QStringList reminders = titles(model->property("reminders").toList());
        QStringList promises = titles(model->property("promises").toList());
        EXPECT_EQ(reminders, s.reminders) << s.row;
        EXPECT_EQ(promises, s.promises) << s.row;
        EXPECT_TRUE(undoBar->property("shown").toBool()) << s.row;
        EXPECT_EQ(undoBar->property("title").toString(), s.offer);
        // After the Undo everything is back, in its order.
        QMetaObject::invokeMethod(undoBar, "undo");
        reminders = titles(model->property("reminders").toList());
        promises = titles(model->property("promises").toList());
        EXPECT_EQ(reminders, (QStringList{"Pay rent", "Call the bank"})) << s.row;
        EXPECT_EQ(promises, (QStringList{"Send Anna the slides", "Let's do lunch next week"})) << s.row;
    }
    EXPECT_EQ(done.completed, QStringList{QStringLiteral("uid-rent")});
    EXPECT_EQ(done.reopened, QStringList{QStringLiteral("uid-rent")});
    EXPECT_EQ(marks->marked, (QStringList{"Let's do lunch next week|not needed", "I'll send you the slides|done"}));
    EXPECT_EQ(marks->unmarked, 2);
    EXPECT_EQ(reloads, 6); // after each change and each undo

    // A to-do that can't be marked stays, and the card says why.
    QMetaObject::invokeMethod(model, "tick", Q_ARG(QString, QStringLiteral("uid-locked")));
    EXPECT_EQ(titles(model->property("reminders").toList()), (QStringList{"Pay rent", "Call the bank"}));
    EXPECT_EQ(model->property("problem").toString(), QStringLiteral("Couldn't mark “Call the bank” done: the list is read-only"));
    BriefCardModel::setServices({});
}

// An empty day says so, but only claims a free calendar when the calendars could be read.
TEST(BriefCard, AnEmptyDayClaimsAFreeCalendarOnlyWhenItWasRead)
{
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/BriefCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const struct {
        bool blocked;
        const char *text;
    } cases[] = {{false, "Nothing on the calendar, no open to-dos and no promises waiting."},
                 {true, "No open to-dos and no promises waiting."}};
    for (const auto &c : cases) {
        brief::Brief b;
        b.greeting = QStringLiteral("Good evening");
        b.date = QDateTime::currentDateTime();
        b.calendarBlocked = c.blocked;
        const QVariantMap value = briefCard(b).as<Card::Area>()->payload.toVariantMap();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("value"), value}}));
        ASSERT_TRUE(made);
        auto *item = qobject_cast<QQuickItem *>(made.get());
        QQuickItem *nothing = findItem(item, QStringLiteral("nothingOpen"));
        ASSERT_TRUE(nothing);
        EXPECT_EQ(nothing->property("text").toString(), QLatin1String(c.text)) << c.blocked;
    }
}

// "Read it to me" reads the whole brief through the app's speaker and becomes "Stop"; a second
// press stops it, and a reading that ends by itself turns the button back. Without a speaker
// there is no button.
TEST(BriefCard, ReadsTheBriefAloudAndStops)
{
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/BriefCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const QVariantMap value = briefCard(sampleBrief()).as<Card::Area>()->payload.toVariantMap();
    QQuickWindow window;
    window.resize(420, 900);
    window.show();
    const auto make = [&] {
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("value"), value}}));
        if (auto *item = qobject_cast<QQuickItem *>(made.get()))
            item->setParentItem(window.contentItem());
        return made;
    };

    BriefCardModel::setServices({});
    {
        std::unique_ptr<QObject> made = make();
        QQuickItem *button = findItem(qobject_cast<QQuickItem *>(made.get()), QStringLiteral("readAloud"));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->isVisible()) << "no speaker, no button";
    }

    StandInSpeaker speaker;
    BriefCardServices services;
    services.speech = [](const brief::Brief &b) { return b.greeting + QStringLiteral(". ") + b.events.value(0).title; };
    services.speak = [&speaker](const QString &text) {
        speaker.set(false); // a reading under way stops first
        speaker.said << text;
        speaker.set(true);
    };
    services.stop = [&speaker] {
        ++speaker.stops;
        speaker.set(false);
    };
    services.speaker = &speaker;
    BriefCardModel::setServices(services);
    std::unique_ptr<QObject> made = make();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    QQuickItem *button = findItem(item, QStringLiteral("readAloud"));
    ASSERT_TRUE(button);
    QObject *model = item->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Read it to me"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("speaker.wave.2.fill"));

    speaker.set(true); // another answer is being read: the card doesn't count it as its own
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(speaker.said, QStringList{QStringLiteral("Good morning. Standup <b>")});
    EXPECT_TRUE(model->property("speaking").toBool());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Stop"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("stop.fill"));

    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(speaker.stops, 1);
    EXPECT_FALSE(model->property("speaking").toBool());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Read it to me"));

    // Read again, and the speech ends by itself.
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_TRUE(model->property("speaking").toBool());
    speaker.set(false);
    EXPECT_FALSE(model->property("speaking").toBool());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Read it to me"));
    EXPECT_EQ(speaker.stops, 1);
    BriefCardModel::setServices({});
}

#include "briefcard_test.moc"
