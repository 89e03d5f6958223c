#pragma once

// A promise the user made (in a chat, a mail, a meeting) as the daily brief, the dashboard pages
// and the morning window carry it. A plain value: the rows and lists hand it on whole.

#include "app/desktopclock.h"
#include "memory/insights/findings.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <array>
#include <optional>

namespace mivel::brief {

// Where a promise belongs.
enum class PromiseArea { Work, Life, Trip };

struct Promise {
    QUuid id = QUuid::createUuid();
    QString text;   // the line in which the promise was made
    QDateTime at;   // when it was made
    QString to;     // the person it was made to; may be empty
    std::optional<QDateTime> due;
    std::optional<QString> clear; // the promise restated as one short task, once the reader did
    std::optional<QString> reply; // what the other person replied
    QString source;   // where it was made ("Messages", "Mail — Re: budget")
    QString app;      // the app it was made in; may be empty
    QString bundleID; // the app's desktop or bundle identifier; may be empty
    std::optional<QString> url; // a link of its own
    std::optional<PromiseArea> area;
    QString excerpt; // the messages around it; may be empty
    QString author;  // who wrote it: the user's name
    FindingConfidence confidence = FindingConfidence::High;

    // Its area; without one, life when it was made in a chat app (by identifier, or by a link to
    // a chat's web client) and work otherwise. Never trip without an area.
    [[nodiscard]] PromiseArea resolvedArea() const;

    bool operator==(const Promise &) const = default;
};

// The identifiers of the chat apps whose promises belong to private life.
inline constexpr std::array<const char *, 7> kMessagingApps = {
    "com.apple.MobileSMS",   "net.whatsapp.WhatsApp",          "desktop.WhatsApp",
    "ru.keepcoder.Telegram", "org.telegram.desktop",           "org.whispersystems.signal-desktop",
    "com.hnc.Discord",
};
// The hosts of the chat apps' web clients (WhatsApp, Telegram, Google Messages).
inline constexpr std::array<const char *, 3> kChatWebHosts = {
    "web.whatsapp.com",
    "web.telegram.org",
    "messages.google.com",
};

// A promise line as a short task: trimmed, its list numbering ("(2) ", "3. ") dropped, only the
// part after "I'll" / "I’ll" / "I will" when it has one, there "your" and "you" made the person's
// first name ("Anna's", "Anna"; "their", "them" without a usable first name), the first letter in
// its title form. The line trimmed when nothing matches; never fails.
[[nodiscard]] QString taskText(const QString &line, const QString &person);

// The row's main text: `clear` when the reader restated it, else the task text.
[[nodiscard]] QString mainText(const Promise &promise);
// "Anna replied: sure, thanks" (the first word of `to`, "They" without one); none without a reply.
[[nodiscard]] std::optional<QString> replyLine(const Promise &promise);
// "You said this · to Anna Rossi · Messages · Yesterday 9:41 AM · due Fri 5:00 PM", the empty
// parts left out; the due time as the locale's abbreviated weekday and the time on the clock of
// `hours` (clockText).
[[nodiscard]] QString sourceLine(const Promise &promise, const QDateTime &now, const QLocale &locale = QLocale(),
                                 const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                 HourCycle hours = desktopHourCycle());

// "you said this · yesterday" when the promise was said on the day before `now`'s, else "you said
// this · " and the relative day and time ("Today 9:41 AM", "Mon 6:05 PM"); "you said this" when
// its time is unknown.
[[nodiscard]] QString saidLine(const Promise &promise, const QDateTime &now, const QLocale &locale = QLocale(),
                               const QTimeZone &zone = QTimeZone::systemTimeZone(),
                               HourCycle hours = desktopHourCycle());

// A promise line without the chat time in front of it: "[9:41 AM] I'll call" and "09.41 I'll
// call" give "I'll call"; trimmed.
[[nodiscard]] QString stripTimestamp(const QString &text);

// The key a promise is known by in the marks and the reader's stores: the line (its chat time
// dropped) and, after "|", the person (a leading unread count "(3) " and chat time dropped), each
// folded for case and accents and kept to its letters and digits. An empty line gives "|" + the
// person's part: the person key.
[[nodiscard]] QString promiseKey(const QString &line, const QString &person);

// The person a conversation window is with, from its title: "Anna Rossi (DM) - Slack" gives
// "Anna Rossi"; empty for channels ("#general"), subjects with a colon, over 60 characters, or
// replies ("Re budget").
[[nodiscard]] QString personFromTitle(const QString &title);

// The messages around `line` in `text`: from `before` lines above the first line holding the
// line's first 36 characters (folded) to `after` lines below; the line's first 400 characters
// when no line holds it.
[[nodiscard]] QString promiseExcerpt(const QString &line, const QString &text, int before, int after);

} // namespace mivel::brief
