// Every text that writes a time of day writes it the one way, whatever the room: the desktop's
// 12 or 24 hours in the locale's words, never the seconds the C locale's short form would add;
// and a date line in the locale's own order. One table of locales and clock settings runs through
// the brief card, the meeting notices, the trips' times, the memory's moments and the chats'
// dates.

// GIO first: its headers name struct members "signals", which Qt's headers make a keyword.
#include <gio/gio.h>

#include "app/clocktext.h"
#include "app/relativedate.h"
#include "app/skeletondate.h"
#include "day/needsyou.h"
#include "day/briefcard.h"
#include "healthui/healthbento.h"
#include "memory/insights/insightformat.h"
#include "proactive/meetingtext.h"
#include "trips/tripcardtext.h"
#include "trips/triptexts.h"
#include "ui/charttrend.h"
#include "work/worklimits.h"

#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

using namespace mivel;

// GNOME's settings from this process's memory, set before anything reads them: the desktop's
// clock format never comes from the machine's user.
[[maybe_unused]] static const bool kMemorySettings = [] {
    qputenv("GSETTINGS_BACKEND", "memory");
    return true;
}();

namespace {

QString plain(QString text)
{
    // ICU writes a narrow no-break space before "PM" in newer data, a plain space in older.
    return text.replace(QChar(0x202f), u' ');
}

// The desktop's "clock-format", in this process's memory back end.
class DesktopClock
{
public:
    DesktopClock()
    {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
        if (schema) {
            g_settings_schema_unref(schema);
            m_settings = g_settings_new("org.gnome.desktop.interface");
        }
    }
    ~DesktopClock()
    {
        if (m_settings) {
            g_settings_reset(m_settings, "clock-format");
            g_object_unref(m_settings);
        }
        QLocale::setDefault(QLocale::c());
    }
    [[nodiscard]] bool available() const { return m_settings != nullptr; }
    void set(const char *format) { g_settings_set_string(m_settings, "clock-format", format); }

private:
    GSettings *m_settings = nullptr;
};

} // namespace

TEST(ClockForms, EveryTextWritesTheTimeAsTheDesktopsClockInTheLocalesWords)
{
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), QByteArray("memory")) << "never the user's own settings";
    DesktopClock desktop;
    ASSERT_TRUE(desktop.available()) << "no desktop interface schema installed (gsettings-desktop-schemas)";
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const struct {
        QLocale locale;
        const char *clockFormat;
        const char *time;     // 18:05:42 on that clock
        const char *dateLine; // the brief card's date line
    } cases[] = {
        {QLocale::c(), "24h", "18:05", nullptr},
        {QLocale::c(), "12h", "6:05 PM", nullptr},
        {us, "24h", "18:05", "Tuesday, March 10"},
        {us, "12h", "6:05 PM", "Tuesday, March 10"},
        {de, "24h", "18:05", "Dienstag, 10. März"},
        {de, "12h", nullptr, "Dienstag, 10. März"},
    };
    const QDateTime moment(QDate(2026, 3, 10), QTime(18, 5, 42));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.clockFormat);
        desktop.set(c.clockFormat);
        QLocale::setDefault(c.locale);
        const QString wanted = plain(clockText(moment.time(), c.locale));
        if (c.time)
            EXPECT_EQ(wanted, QString::fromUtf8(c.time));
        EXPECT_FALSE(wanted.contains(QLatin1String("42"))) << "no seconds";

        // The chat's brief card: its events' times and its date line.
        brief::Brief b;
        b.greeting = QStringLiteral("Good evening");
        b.date = moment;
        brief::Event review;
        review.title = QStringLiteral("Design review");
        review.start = moment;
        review.end = moment.addSecs(1800);
        b.events = {review};
        day::BriefCardModel card;
        card.setValue(day::briefCard(b).as<Card::Area>()->payload.toVariantMap());
        ASSERT_EQ(card.events().size(), 1);
        EXPECT_EQ(plain(card.events().first().toMap().value(QStringLiteral("time")).toString()), wanted);
        if (c.dateLine)
            EXPECT_EQ(card.dateLine(), QString::fromUtf8(c.dateLine));

        // A meeting's notice.
        CalendarEvent meeting;
        meeting.title = QStringLiteral("Design review");
        meeting.start = moment;
        meeting.end = moment.addSecs(1800);
        meeting.attendees = {QStringLiteral("Anna")};
        const QList<MeetingNotice> notices = meetingNotices({meeting}, moment.addSecs(-300), 600, {}, nullptr);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(plain(notices.first().at), wanted);

        // A trip's time on the user's clock, and today's on the trips' short form.
        UserClock user = UserClock::desktop();
        user.locale = c.locale;
        EXPECT_EQ(plain(placeTime(moment, Trip::Place{}, user)), wanted);
        EXPECT_EQ(plain(shortWhen(moment, moment.addSecs(-60), user)), wanted);

        // The memory's moments and the chats' dates: a date, then that time.
        EXPECT_TRUE(plain(shortDateMinutesTime(moment, c.locale)).endsWith(u' ' + wanted));
        LocalClock local;
        local.zone = QTimeZone::systemTimeZone();
        local.locale = c.locale;
        EXPECT_TRUE(plain(dateTimeText(moment, local)).endsWith(u' ' + wanted));

        // The work page's times where it is given no clock of its own.
        EXPECT_EQ(plain(work::localeTimeText(moment)), wanted);
    }
}

namespace {

// The detail line the brief card gives a reminder due at `due`, under `locale` as the app's own.
QString briefReminderDetail(const QDateTime &due, const QLocale &locale)
{
    const QLocale before;
    QLocale::setDefault(locale);
    brief::Brief b;
    b.greeting = QStringLiteral("Good morning");
    b.date = due;
    brief::Reminder call;
    call.id = QStringLiteral("r1");
    call.title = QStringLiteral("Call the garage");
    call.due = due;
    b.reminders = {call};
    day::BriefCardModel card;
    card.setValue(day::briefCard(b).as<Card::Area>()->payload.toVariantMap());
    const QString detail = card.reminders().value(0).toMap().value(QStringLiteral("detail")).toString();
    QLocale::setDefault(before);
    return detail;
}

} // namespace

TEST(ClockForms, EveryDayIsWrittenInTheLocalesOrderAndWords)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
    using Text = std::function<QString(const QLocale &)>;
    const auto form = [&noon](DayForm f) { return Text([f, &noon](const QLocale &l) { return formattedDay(noon.date(), f, l); }); };
    const struct {
        const char *what;
        Text text;
        const char *c;
        const char *american;
        const char *german;
    } cases[] = {
        {"day and month", form(DayForm::DayMonth), "Mar 10", "Mar 10", "10. M\u00e4rz"},
        {"day and long month", form(DayForm::DayLongMonth), "March 10", "March 10", "10. M\u00e4rz"},
        {"weekday, day and month", form(DayForm::WeekdayDayMonth), "Tue, Mar 10", "Tue, Mar 10", "Di., 10. M\u00e4rz"},
        {"long weekday", form(DayForm::LongWeekdayDayMonth), "Tuesday, Mar 10", "Tuesday, Mar 10", "Dienstag, 10. M\u00e4rz"},
        {"with the year", form(DayForm::DayMonthYear), "Mar 10, 2026", "Mar 10, 2026", "10. M\u00e4rz 2026"},
        {"long month and year", form(DayForm::DayLongMonthYear), "March 10, 2026", "March 10, 2026", "10. M\u00e4rz 2026"},
        {"month and year", form(DayForm::MonthYear), "Mar 2026", "Mar 2026", "M\u00e4rz 2026"},
        {"month and short year", form(DayForm::ShortMonthYear), "Mar 26", "Mar 26", "M\u00e4rz 26"},
        {"weekday", form(DayForm::Weekday), "Tue", "Tue", "Di"},
        // The today page's return-by line, and the trips' day of a departure.
        {"return by", [&noon](const QLocale &l) { return day::returnByLabel(noon, l); }, "by Tue, Mar 10", "by Tue, Mar 10",
         "by Di., 10. M\u00e4rz"},
        {"trip day", [&noon](const QLocale &l) { return weekdayDayMonthText(noon, l); }, "Tue, Mar 10", "Tue, Mar 10",
         "Di., 10. M\u00e4rz"},
        // The health charts' day labels and the dashboard bar's date.
        {"chart and bar day", [&noon](const QLocale &l) { return dayMonthLabel(noon, QTimeZone::systemTimeZone(), l); },
         "Tue, Mar 10", "Tue, Mar 10", "Di., 10. M\u00e4rz"},
        {"trip day at the place", [&noon](const QLocale &l) { return placeDayText(noon, Trip::Place{}, l); }, "Tue, Mar 10",
         "Tue, Mar 10", "Di., 10. M\u00e4rz"},
        {"health chart's day", [&noon](const QLocale &l) { return health::dayMonthText(noon.date(), l); }, "Mar 10", "Mar 10",
         "10. M\u00e4rz"},
        // The chat's brief card: a reminder's day, in the app's own locale.
        {"brief card's reminder", [&noon](const QLocale &l) { return briefReminderDetail(noon, l); },
         "overdue since Tue, Mar 10", "overdue since Tue, Mar 10", "overdue since Di., 10. M\u00e4rz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text(QLocale::c()), QString::fromUtf8(c.c));
        EXPECT_EQ(c.text(us), QString::fromUtf8(c.american));
        EXPECT_EQ(c.text(de), QString::fromUtf8(c.german));
    }
}
