// The person tool and its sources: vCards (written by khard, and by hand in older forms), vdir
// calendars read with libical, and the memory.
#include "memory/insights/eventrow.h"
#include "memory/insights/person.h"
#include "memory/insights/vcardbook.h"
#include "app/vdircalendar.h"

#include "insighttesting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace mivel::test {
namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

// khard, a command-line address book, writes vCards into a vdir folder.
class Khard
{
public:
    explicit Khard(const QString &book)
        : m_book(book)
    {
        QDir().mkpath(book);
        QDir().mkpath(m_config.path() + QStringLiteral("/khard"));
        QFile config(m_config.path() + QStringLiteral("/khard/khard.conf"));
        if (config.open(QIODevice::WriteOnly))
            config.write(QStringLiteral("[addressbooks]\n[[book]]\npath = %1\n[general]\neditor = /bin/true\n"
                                        "merge_editor = /bin/true\n")
                             .arg(book)
                             .toUtf8());
    }

    // Adds a contact from khard's YAML template form; true when khard did.
    bool add(const QByteArray &yaml, const char *version)
    {
        QProcess khard;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        khard.setProcessEnvironment(environment);
        khard.start(QStringLiteral("khard"), {QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("book"),
                                              QStringLiteral("--vcard-version"), QString::fromLatin1(version)});
        if (!khard.waitForStarted(10000)) // time-out for starting khard
            return false;
        khard.write(yaml);
        khard.closeWriteChannel();
        if (!khard.waitForFinished(30000)) { // time-out for one khard run
            khard.kill();
            return false;
        }
        if (khard.exitCode() != 0)
            ADD_FAILURE() << khard.readAllStandardError().toStdString();
        return khard.exitStatus() == QProcess::NormalExit && khard.exitCode() == 0;
    }

private:
    QString m_book;
    TempFolder m_config;
};

TEST(VcardBook, ReadsTheCardsKhardWrites)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("khard")).isEmpty()) << "khard is not installed";
    TempFolder folder;
    const QString book = folder.file(QStringLiteral("contacts"));
    Khard khard(book);
    ASSERT_TRUE(khard.add("First name : Rusa\nLast name : Levi\nOrganisation : Atlas Studio\n"
                          "Email :\n    work : rusa@atlas.example\n    home : rusa.levi@mail.example\n"
                          "Phone :\n    cell : \"+39 333 123 4567\"\n"
                          "Note : \"Long, with; escapes and a line long enough to be folded by the writer of the card\"\n",
                          "4.0"));
    ASSERT_TRUE(khard.add("First name : Teno\nLast name : Ricci\nNickname : Tenny\nPhone :\n    work : \"06 555 0101\"\n",
                          "3.0"));

    VcardBook contacts({book});
    EXPECT_EQ(contacts.access(), ContactSource::Access::Allowed);
    const QList<ContactCard> rusa = contacts.matching(QStringLiteral("rusa"));
    ASSERT_EQ(rusa.size(), 1);
    EXPECT_EQ(rusa[0].displayName(), QStringLiteral("Rusa Levi"));
    EXPECT_EQ(rusa[0].organization, QStringLiteral("Atlas Studio"));
    EXPECT_EQ(rusa[0].emails, (QStringList{QStringLiteral("rusa@atlas.example"), QStringLiteral("rusa.levi@mail.example")}));
    // vCard 4.0 writes the number as a "tel:" address.
    EXPECT_EQ(rusa[0].phones, QStringList{QStringLiteral("+39 333 123 4567")});
    const QList<ContactCard> teno = contacts.matching(QStringLiteral("tenny"));
    ASSERT_EQ(teno.size(), 1);
    EXPECT_EQ(teno[0].phones, QStringList{QStringLiteral("06 555 0101")});
    EXPECT_TRUE(contacts.matching(QStringLiteral("Levi Rusa Extra")).isEmpty());
    EXPECT_EQ(VcardBook({folder.file(QStringLiteral("none"))}).access(), ContactSource::Access::NotAllowed);
}

TEST(VcardBook, ReadsOlderAndFoldedForms)
{
    const QByteArray data =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen\r\n"
        "FN:J\xC3\xBCrgen M\xC3\xBC" "ller\r\nTEL;WORK;VOICE:+49 30 1234\r\nEMAIL;INTERNET:j@example.de\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Ana\n  Costa\nN:Costa;Ana;;;\nitem1.EMAIL;TYPE=\"work,pref\":ana@\n example.org\n"
        "ORG:Costa\\, Lda;Design\nEND:VCARD\n";
    const QList<ContactCard> cards = VcardBook::parse(data);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].givenName, QStringLiteral("Jürgen"));
    EXPECT_EQ(cards[0].familyName, QStringLiteral("Müller"));
    EXPECT_EQ(cards[0].phones, QStringList{QStringLiteral("+49 30 1234")});
    EXPECT_EQ(cards[1].formattedName, QStringLiteral("Ana Costa"));
    EXPECT_EQ(cards[1].emails, QStringList{QStringLiteral("ana@example.org")});
    EXPECT_EQ(cards[1].organization, QStringLiteral("Costa, Lda"));
}

TEST(VcardBook, TheExactNameComesFirst)
{
    TempFolder folder;
    folder.write(QStringLiteral("book/a.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:Alberto Rossi\nN:Rossi;Alberto;;;\nEND:VCARD\n");
    folder.write(QStringLiteral("book/b.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:Al Bianchi\nN:Bianchi;Al;;;\nEND:VCARD\n");
    folder.write(QStringLiteral("book/c.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:Al\nN:;Al;;;\nEND:VCARD\n");
    const QList<ContactCard> found = VcardBook({folder.file(QStringLiteral("book"))}).matching(QStringLiteral("al"));
    QStringList names;
    for (const ContactCard &card : found)
        names << card.displayName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Al"), QStringLiteral("Al Bianchi"), QStringLiteral("Alberto Rossi")}));
}

const char *const kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nDTSTART;TZID=Europe/Rome:20250602T093000\r\nDTEND;TZID=Europe/Rome:20250602T094500\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10\r\nEXDATE;TZID=Europe/Rome:20250609T093000\r\nSUMMARY:Standup\r\n"
    "ATTENDEE;CN=Rusa Levi:mailto:rusa@atlas.example\r\nATTENDEE:mailto:nobody@example.org\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID;TZID=Europe/Rome:20250616T093000\r\n"
    "DTSTART;TZID=Europe/Rome:20250616T110000\r\nDTEND;TZID=Europe/Rome:20250616T111500\r\nSUMMARY:Standup (moved)\r\n"
    "ATTENDEE;CN=Rusa Levi:mailto:rusa@atlas.example\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST(VdirCalendar, ExpandsRepeatsSkipsExceptionsAndKeepsMovedOnes)
{
    const QList<CalendarEvent> events =
        VdirCalendar::parse(kCalendar, local("2025-06-01T00:00"), local("2025-06-30T23:59"), rome());
    QList<QDateTime> starts;
    for (const CalendarEvent &e : events)
        starts << e.start;
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (QList<QDateTime>{local("2025-06-02T09:30"), local("2025-06-16T11:00"), local("2025-06-23T09:30"),
                                        local("2025-06-30T09:30")}));
    const auto moved = std::find_if(events.cbegin(), events.cend(),
                                    [](const CalendarEvent &e) { return e.title == QStringLiteral("Standup (moved)"); });
    ASSERT_NE(moved, events.cend());
    EXPECT_EQ(moved->end, local("2025-06-16T11:15"));
    EXPECT_EQ(events.first().attendees, (QStringList{QStringLiteral("Rusa Levi"), QString()}));
}

TEST(VdirCalendar, ReadsAllDayUtcAndFloatingTimes)
{
    const QByteArray data =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\n"
        "BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20250620\nDTEND;VALUE=DATE:20250621\nSUMMARY:Trip\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:b\nDTSTART:20250620T080000Z\nDURATION:PT30M\nSUMMARY:Call\nLOCATION:Zoom\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:c\nDTSTART:20250620T120000\nSUMMARY:Lunch\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:d\nDTSTART:20250620T130000Z\nSTATUS:CANCELLED\nSUMMARY:Gone\nEND:VEVENT\n"
        "END:VCALENDAR\n";
    QList<CalendarEvent> events = VdirCalendar::parse(data, local("2025-06-19T00:00"), local("2025-06-22T00:00"), rome());
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[0].allDay);
    EXPECT_EQ(events[0].start, local("2025-06-20T00:00"));
    EXPECT_EQ(events[0].end, local("2025-06-21T00:00"));
    EXPECT_EQ(events[1].start, at("2025-06-20T08:00:00"));
    EXPECT_EQ(events[1].end, at("2025-06-20T08:30:00"));
    EXPECT_EQ(events[1].location, QStringLiteral("Zoom"));
    EXPECT_EQ(events[2].start, local("2025-06-20T12:00"));
}

TEST(EventRow, DescribesTheEventAsCalendarRowsDo)
{
    CalendarEvent event;
    event.title = QStringLiteral("Review");
    event.start = local("2025-06-20T09:00");
    event.end = local("2025-06-20T10:00");
    event.location = QStringLiteral("Room 4");
    event.calendarTitle = QStringLiteral("Work");
    event.calendarColour = QStringLiteral("#0EA5E9");
    const LocalClock clock = fixedClock(local("2025-06-18T10:00"));
    const Card::ListCard::Row row = eventRow(event, clock);
    EXPECT_EQ(row.title, QStringLiteral("Review"));
    EXPECT_EQ(row.subtitle, QStringLiteral("Fri, Jun 20 · ") + clockTime(QTime(9, 0))
                                + QStringLiteral("–") + clockTime(QTime(10, 0))
                                + QStringLiteral(" · Room 4"));
    EXPECT_EQ(row.trailing, QStringLiteral("Work"));
    EXPECT_EQ(row.icon, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("calendar"), QStringLiteral("#0EA5E9")}}));

    CalendarEvent today;
    today.start = local("2025-06-18T00:00");
    today.end = local("2025-06-19T00:00");
    today.allDay = true;
    const Card::ListCard::Row allDay = eventRow(today, clock);
    EXPECT_EQ(allDay.title, QStringLiteral("Untitled"));
    EXPECT_EQ(allDay.subtitle, QStringLiteral("Today · All day"));
    EXPECT_EQ(allDay.icon, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("calendar"), QStringLiteral("#EF4444")}}));
}

TEST(PersonMatching, AttendeesHoldTheNameAnywhereTitlesAsWholeWords)
{
    const struct {
        const char *attendee;
        const char *title;
        const char *name;
        bool involved;
    } cases[] = {
        {"Rusa Levi", "", "Rusa", true},   {"Rusan Stone", "", "rusa", true},
        {"Levi, Rusa", "", "Rusa Levi", false}, {"", "Lunch with Rusa", "Rusa", true},
        {"", "Sales review", "Al", false}, {"", "Quarterly all-hands", "Al", false},
        {"", "All-hands", "Al", false},  {"", "Coffee with Al.", "Al", true},
        {"", "Al's farewell", "al", true}, {"Ana Rusa Levi", "", "rusa levi", true},
        {"Mara", "", "Al", false}, {"Valerie Ng", "Sales review", "al", true},
        {"", "", "", false},
    };
    for (const auto &c : cases) {
        CalendarEvent event;
        if (*c.attendee)
            event.attendees << QString::fromUtf8(c.attendee);
        event.title = QString::fromUtf8(c.title);
        EXPECT_EQ(Person::involves(event, QString::fromUtf8(c.name)), c.involved) << c.attendee << c.title << c.name;
    }
}

class PersonTest : public InsightTest
{
protected:
    QDateTime now = local("2025-06-18T10:00");
    TempFolder sources;

    ToolReply person(const QJsonObject &arguments, bool withCalendar = true)
    {
        auto contacts = std::make_shared<VcardBook>(QStringList{sources.file(QStringLiteral("contacts"))});
        std::shared_ptr<EventSource> calendar;
        if (withCalendar)
            calendar = std::make_shared<VdirCalendar>(VdirCalendar::underRoot(sources.file(QStringLiteral("calendars")), rome()));
        return call(std::make_shared<Person>(*store, contacts, calendar, fixedClock(now)), arguments);
    }

    void event(const QString &uid, const char *start, const char *end, const QString &title, const QString &attendee = {})
    {
        const auto ical = [](const char *wall) { return QString::fromLatin1(wall).remove(QLatin1Char('-')).remove(QLatin1Char(':')); };
        QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\nBEGIN:VEVENT\nUID:%1\n"
                                      "DTSTART;TZID=Europe/Rome:%2\nDTEND;TZID=Europe/Rome:%3\nSUMMARY:%4\n")
                           .arg(uid, ical(start), ical(end), title);
        if (!attendee.isEmpty())
            text += QStringLiteral("ATTENDEE;CN=%1:mailto:x@example.org\n").arg(attendee);
        text += QStringLiteral("END:VEVENT\nEND:VCALENDAR\n");
        sources.write(QStringLiteral("calendars/work/") + uid + QStringLiteral(".ics"), text.toUtf8());
    }
};

TEST_F(PersonTest, GathersTheContactMeetingsAndMemory)
{
    sources.write(QStringLiteral("contacts/rusa.vcf"),
                  "BEGIN:VCARD\nVERSION:3.0\nFN:Rusa Levi\nN:Levi;Rusa;;;\nEMAIL:rusa@atlas.example\n"
                  "EMAIL:r@home.example\nTEL:+39 333\nEND:VCARD\n");
    sources.write(QStringLiteral("calendars/work/displayname"), "Work\n");
    sources.write(QStringLiteral("calendars/work/color"), "#22c55eff\n");
    event(QStringLiteral("past"), "2025-06-10T09:00:00", "2025-06-10T10:00:00", QStringLiteral("Budget"), QStringLiteral("Rusa Levi"));
    event(QStringLiteral("running"), "2025-06-18T09:30:00", "2025-06-18T10:30:00", QStringLiteral("Lunch with Rusa"));
    event(QStringLiteral("next"), "2025-06-25T15:00:00", "2025-06-25T16:00:00", QStringLiteral("Review"), QStringLiteral("Rusa Levi"));
    event(QStringLiteral("later"), "2025-07-01T15:00:00", "2025-07-01T16:00:00", QStringLiteral("Planning"), QStringLiteral("Rusa Levi"));
    event(QStringLiteral("far"), "2025-08-01T15:00:00", "2025-08-01T16:00:00", QStringLiteral("Offsite"), QStringLiteral("Rusa Levi"));
    event(QStringLiteral("other"), "2025-06-19T15:00:00", "2025-06-19T16:00:00", QStringLiteral("Dentist"));
    for (int i = 0; i < 12; ++i)
        wait(store->insertScreen(std::nullopt, local("2025-06-17T08:00").addSecs(i * 60), QStringLiteral("Slack"),
                                 QStringLiteral("slack"), i == 0 ? QString() : QStringLiteral("channel %1").arg(i),
                                 QStringLiteral("Rusa said the budget is ready, message %1").arg(i)));

    const ToolReply reply = person({{QStringLiteral("name"), QStringLiteral("  Rusa ")}});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject answer = replyObject(reply);
    EXPECT_EQ(answer.keys(), (QStringList{QStringLiteral("contact"), QStringLiteral("meetings"), QStringLiteral("memory"),
                                          QStringLiteral("name"), QStringLiteral("note")}));
    EXPECT_EQ(answer.value(QStringLiteral("name")).toString(), QStringLiteral("Rusa"));
    EXPECT_EQ(answer.value(QStringLiteral("contact")).toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Rusa Levi")},
                           {QStringLiteral("company"), QString()},
                           {QStringLiteral("emails"), QJsonArray{QStringLiteral("rusa@atlas.example"), QStringLiteral("r@home.example")}},
                           {QStringLiteral("phones"), QJsonArray{QStringLiteral("+39 333")}}}));
    const QStringList meetings = texts(answer.value(QStringLiteral("meetings")));
    ASSERT_EQ(meetings.size(), 4);
    EXPECT_EQ(meetings[0], shortDateTime(local("2025-06-10T09:00")) + QStringLiteral(" Budget"));
    EXPECT_EQ(meetings[1], shortDateTime(local("2025-06-18T09:30")) + QStringLiteral(" Lunch with Rusa"));
    EXPECT_EQ(answer.value(QStringLiteral("memory")).toArray().size(), 8);
    const QJsonObject hit = answer.value(QStringLiteral("memory")).toArray().first().toObject();
    EXPECT_EQ(hit.keys(), (QStringList{QStringLiteral("app"), QStringLiteral("text"), QStringLiteral("when"), QStringLiteral("window")}));
    EXPECT_TRUE(hit.value(QStringLiteral("text")).toString().contains(QStringLiteral("«Rusa»")));
    EXPECT_EQ(answer.value(QStringLiteral("note")).toString(), Person::note());

    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Rusa"));
    EXPECT_EQ(card->symbol, QStringLiteral("person.fill"));
    ASSERT_EQ(card->rows.size(), 7);
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("rusa@atlas.example · r@home.example · +39 333"));
    EXPECT_EQ(card->rows[1].title, QStringLiteral("Review")); // the next meeting
    EXPECT_EQ(card->rows[1].trailing, QStringLiteral("Work"));
    EXPECT_EQ(card->rows[1].icon, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("calendar"), QStringLiteral("#22C55E")}}));
    EXPECT_EQ(card->rows[2].title, QStringLiteral("Lunch with Rusa")); // under way: the last meeting
    EXPECT_FALSE(card->rows[3].subtitle.contains(QChar(0x00AB)));
    for (qsizetype i = 3; i < 7; ++i)
        EXPECT_EQ(card->rows[i].icon, (Card::ListCard::Icon{Card::ListCard::Icon::App{QStringLiteral("slack")}}));
}

TEST_F(PersonTest, WithoutSourcesOnlyTheMemoryIsSearched)
{
    const QJsonObject answer = replyObject(person({{QStringLiteral("name"), QStringLiteral("Teno")}}, false));
    EXPECT_EQ(answer.keys(), (QStringList{QStringLiteral("memory"), QStringLiteral("name"), QStringLiteral("note")}));
    ASSERT_NE(listCard(*context), nullptr);
    EXPECT_TRUE(listCard(*context)->rows.isEmpty());

    // A calendar with nothing involving the name: an empty list, not a missing key.
    sources.write(QStringLiteral("calendars/work/x.ics"), "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:x\nEND:VCALENDAR\n");
    const QJsonObject withCalendar = replyObject(person({{QStringLiteral("name"), QStringLiteral("the of")}}));
    EXPECT_EQ(withCalendar.value(QStringLiteral("meetings")).toArray(), QJsonArray());
    EXPECT_EQ(withCalendar.value(QStringLiteral("memory")).toArray(), QJsonArray());
}

TEST_F(PersonTest, NoNameIsAnError)
{
    const std::pair<QJsonObject, QString> cases[] = {
        {QJsonObject{}, QStringLiteral("Who?")},
        {QJsonObject{{QStringLiteral("name"), QStringLiteral("   ")}}, QStringLiteral("Who?")},
        // A name of the wrong type is said to be so, not taken for no name.
        {QJsonObject{{QStringLiteral("name"), 3}},
         QStringLiteral("person wasn't run: \"name\" must be a text, not the number 3. Call it again with a text there.")},
    };
    for (const auto &[arguments, message] : cases) {
        const ToolReply reply = person(arguments);
        EXPECT_TRUE(reply.isError);
        EXPECT_EQ(reply.text, message);
    }
    EXPECT_TRUE(context->shown.isEmpty());
}

} // namespace
} // namespace mivel::test
