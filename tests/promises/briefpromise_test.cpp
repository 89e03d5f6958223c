// The promise value's area and the promise row's texts, as tables.
#include "promises/briefpromise.h"

#include "memory/insights/relativedaytime.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace mivel::brief {
namespace {

const char *name(PromiseArea area)
{
    switch (area) {
    case PromiseArea::Work: return "work";
    case PromiseArea::Life: return "life";
    case PromiseArea::Trip: return "trip";
    }
    return "?";
}

TEST(PromiseArea, ResolvesFromAreaAppAndLink)
{
    const struct {
        std::optional<PromiseArea> area;
        const char *bundleID;
        std::optional<QString> url;
        PromiseArea expected;
    } cases[] = {
        // Each of the seven chat apps.
        {std::nullopt, "com.apple.MobileSMS", std::nullopt, PromiseArea::Life},
        {std::nullopt, "net.whatsapp.WhatsApp", std::nullopt, PromiseArea::Life},
        {std::nullopt, "desktop.WhatsApp", std::nullopt, PromiseArea::Life},
        {std::nullopt, "ru.keepcoder.Telegram", std::nullopt, PromiseArea::Life},
        {std::nullopt, "org.telegram.desktop", std::nullopt, PromiseArea::Life},
        {std::nullopt, "org.whispersystems.signal-desktop", std::nullopt, PromiseArea::Life},
        {std::nullopt, "com.hnc.Discord", std::nullopt, PromiseArea::Life},
        // Identifiers are compared exactly.
        {std::nullopt, "com.hnc.discord", std::nullopt, PromiseArea::Work},
        {std::nullopt, "org.telegram.desktop.beta", std::nullopt, PromiseArea::Work},
        {std::nullopt, "com.slack.Slack", std::nullopt, PromiseArea::Work},
        {std::nullopt, "", std::nullopt, PromiseArea::Work},
        // Each chat web host, anywhere in the link, in any case.
        {std::nullopt, "org.mozilla.firefox", QStringLiteral("https://web.whatsapp.com/"), PromiseArea::Life},
        {std::nullopt, "org.mozilla.firefox", QStringLiteral("https://web.telegram.org/k/#@anna"), PromiseArea::Life},
        {std::nullopt, "org.mozilla.firefox", QStringLiteral("https://messages.google.com/web/conversations/12"), PromiseArea::Life},
        {std::nullopt, "", QStringLiteral("HTTPS://WEB.WHATSAPP.COM/SEND?PHONE=1"), PromiseArea::Life},
        {std::nullopt, "", QStringLiteral("https://Messages.Google.Com/web"), PromiseArea::Life},
        {std::nullopt, "", QStringLiteral("https://mail.google.com/mail/u/0/#inbox"), PromiseArea::Work},
        {std::nullopt, "", QStringLiteral("https://telegram.org/"), PromiseArea::Work},
        {std::nullopt, "", QStringLiteral(""), PromiseArea::Work},
        // A set area stands, whatever the app or link say.
        {PromiseArea::Work, "net.whatsapp.WhatsApp", QStringLiteral("https://web.whatsapp.com/"), PromiseArea::Work},
        {PromiseArea::Trip, "com.slack.Slack", std::nullopt, PromiseArea::Trip},
        {PromiseArea::Life, "com.slack.Slack", std::nullopt, PromiseArea::Life},
        // Nothing resolves to trip without an area, not even a booking link.
        {std::nullopt, "com.booking.Booking", QStringLiteral("https://www.booking.com/trip"), PromiseArea::Work},
    };
    for (const auto &c : cases) {
        Promise promise;
        promise.area = c.area;
        promise.bundleID = QString::fromLatin1(c.bundleID);
        promise.url = c.url;
        EXPECT_STREQ(name(promise.resolvedArea()), name(c.expected))
            << c.bundleID << " " << c.url.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(PromiseTaskText, KeepsWhatComesAfterIWill)
{
    const struct {
        const char *line;
        const char *task;
    } cases[] = {
        {"I'll send you the deck tonight", "Send Anna the deck tonight"},
        {"ok I’ll call the plumber", "Call the plumber"},
        {"Sure, I WILL book the table", "Book the table"},
        {"(2) I'll bring the charger", "Bring the charger"},
        {"3. i will check the invoice", "Check the invoice"},
        {"  sending it tomorrow  ", "Sending it tomorrow"},
        {"(12) pick up the keys", "Pick up the keys"},
        {"Bill will pay", "Bill will pay"},
        {"Until tomorrow", "Until tomorrow"},
        {"ça va, I'll écrire à Léa", "Écrire à Léa"},
        {"I'll", "I'll"},
        // Title case, not upper case: one letter stays one.
        {"I'll ǆuveč", "ǅuveč"},
        {"ßtraße fegen", "ßtraße fegen"},
        {"I'll 𐐨ook", "𐐀ook"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taskText(QString::fromUtf8(c.line), QStringLiteral("Anna")).toStdString(), c.task) << c.line;
}

TEST(PromiseRowTexts, MainTextAndReply)
{
    Promise promise;
    promise.text = QStringLiteral("I'll send the deck");
    promise.to = QStringLiteral("Anna Rossi");
    EXPECT_EQ(mainText(promise), QStringLiteral("Send the deck"));
    EXPECT_FALSE(replyLine(promise));
    promise.clear = QStringLiteral("Send Anna the Q3 deck");
    EXPECT_EQ(mainText(promise), QStringLiteral("Send Anna the Q3 deck"));
    promise.reply = QStringLiteral("great, thanks!");
    EXPECT_EQ(replyLine(promise), QStringLiteral("Anna replied: great, thanks!"));
    promise.to = QString();
    EXPECT_EQ(replyLine(promise), QStringLiteral("They replied: great, thanks!"));
}

TEST(PromiseRowTexts, SourceLineLeavesOutEmptyParts)
{
    const QTimeZone rome("Europe/Rome");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 3, 11), QTime(10, 0), rome); // a Wednesday
    Promise promise;
    promise.at = QDateTime(QDate(2026, 3, 11), QTime(9, 41), rome);
    EXPECT_EQ(sourceLine(promise, now, english, rome, HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("You said this · 9:41 AM"));

    promise.to = QStringLiteral("Anna Rossi");
    promise.app = QStringLiteral("Messages");
    promise.at = QDateTime(QDate(2026, 3, 10), QTime(18, 5), rome);
    promise.due = QDateTime(QDate(2026, 3, 13), QTime(17, 0), rome);
    EXPECT_EQ(sourceLine(promise, now, english, rome, HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("You said this · to Anna Rossi · Messages · Yesterday 6:05 PM · due Fri 5:00 PM"));
    // The due time in the locale's own way: 24 hours in Italian and German, no day period.
    promise.at = QDateTime();
    EXPECT_EQ(sourceLine(promise, now, QLocale(QLocale::Italian, QLocale::Italy), rome, HourCycle::Locale),
              QStringLiteral("You said this · to Anna Rossi · Messages · due ven 17:00"));
    // The zone decides the day: 17:00 in Rome is 01:00 on Saturday in Tokyo.
    const QString tokyo = sourceLine(promise, now, english, QTimeZone("Asia/Tokyo"), HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_TRUE(tokyo.endsWith(QStringLiteral("due Sat 1:00 AM"))) << tokyo.toStdString();
}

// The short line of a promise among the day's other waiting rows: only when it was said.
TEST(PromiseRowTexts, SaidLineSaysOnlyWhen)
{
    const QTimeZone rome("Europe/Rome");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 3, 11), QTime(10, 0), rome); // a Wednesday
    struct Case {
        QDateTime at;
        QString line;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(18, 5), rome), QStringLiteral("you said this · yesterday")},
        {QDateTime(QDate(2026, 3, 10), QTime(0, 0), rome), QStringLiteral("you said this · yesterday")},
        {QDateTime(QDate(2026, 3, 11), QTime(9, 41), rome),
         QStringLiteral("you said this · ") + relativeDayTime(QDateTime(QDate(2026, 3, 11), QTime(9, 41), rome), now, english, rome, HourCycle::Locale)},
        {QDateTime(QDate(2026, 3, 9), QTime(23, 59), rome),
         QStringLiteral("you said this · ") + relativeDayTime(QDateTime(QDate(2026, 3, 9), QTime(23, 59), rome), now, english, rome, HourCycle::Locale)},
        {QDateTime(), QStringLiteral("you said this")},
    };
    for (const Case &c : cases) {
        Promise promise;
        promise.to = QStringLiteral("Anna Rossi");
        promise.app = QStringLiteral("Messages");
        promise.at = c.at;
        promise.due = QDateTime(QDate(2026, 3, 13), QTime(17, 0), rome);
        EXPECT_EQ(saidLine(promise, now, english, rome, HourCycle::Locale), c.line) << c.at.toString(Qt::ISODate).toStdString();
    }
    // The day is the zone's: 20:00 on Tuesday in Rome is 04:00 on Wednesday in Tokyo, now's own day there.
    Promise evening;
    evening.at = QDateTime(QDate(2026, 3, 10), QTime(20, 0), rome);
    EXPECT_EQ(saidLine(evening, now, english, rome, HourCycle::Locale), QStringLiteral("you said this · yesterday"));
    EXPECT_NE(saidLine(evening, now, english, QTimeZone("Asia/Tokyo"), HourCycle::Locale), QStringLiteral("you said this · yesterday"));
}

} // namespace
} // namespace mivel::brief
