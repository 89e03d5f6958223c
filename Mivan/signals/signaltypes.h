#pragma once

// The feedback types every finding shares: what kind of thing it is (`SignalKind`), how sure its
// finder is (`Confidence`), the outcome of a second look (`Verdict`), why the user says it is
// wrong (`NotRight`, worded per kind), where it came from (`Evidence`) and an unsure finding put
// to the user as a question (`Maybe`). Plain values, safe to copy between threads.
//
// JSON forms: a kind, verdict or reason is its raw text ("trip", "yes", "wrongPerson"), read
// only from exactly that text (case-sensitive); a confidence is the integer 0, 1 or 2, read only
// from those numbers; an evidence is {"source", "quote", "excerpt", "author", "at"}, every key
// required. Anything else fails the decode; the reader of the enclosing file decides what then.

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace mivel {

// What kind of thing a finding is.
enum class SignalKind { Promise, Trip, Person, Payment, Journal, Health };
inline constexpr std::array<SignalKind, 6> kAllSignalKinds = {SignalKind::Promise, SignalKind::Trip,
                                                              SignalKind::Person,  SignalKind::Payment,
                                                              SignalKind::Journal, SignalKind::Health};

// How sure a finder is of a finding: high is shown as sure, medium is put to the user as a
// question. Ordered low < medium < high; written as the integers 0, 1, 2.
enum class Confidence { Low = 0, Medium = 1, High = 2 };
// The confidence of a raw value; none for anything but 0, 1, 2.
[[nodiscard]] std::optional<Confidence> confidenceFromRaw(int raw);

// The outcome of double-checking a finding.
enum class Verdict { Yes, No, Unsure };

// Why the user says a finding is wrong. WrongPerson and NotReal count as the finder's
// mistakes; DontCare marks the place it came from as unwanted.
enum class NotRight { WrongPerson, NotReal, AlreadyDone, DontCare };
inline constexpr std::array<NotRight, 4> kAllNotRight = {NotRight::WrongPerson, NotRight::NotReal,
                                                         NotRight::AlreadyDone, NotRight::DontCare};

// The menu text of a reason for a finding of `kind`: trips and health findings have texts of
// their own, every other kind uses the promise texts ("Someone else said it", "Not a promise",
// "Already done", "Don't show things like this").
[[nodiscard]] QString notRightTitle(NotRight reason, SignalKind kind);

// Where a finding came from, shown when the user asks why.
struct Evidence {
    QString source;  // the app, mail sender or service, as the finder names it
    QString quote;   // the words that made the finding
    QString excerpt; // a longer extract around the quote
    QString author;  // who wrote the words; may be empty
    QDateTime at;    // when they were written or seen

    bool operator==(const Evidence &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("source", &Evidence::source), json::field("quote", &Evidence::quote),
                          json::field("excerpt", &Evidence::excerpt), json::field("author", &Evidence::author),
                          json::field("at", &Evidence::at)};
    }
};

// An unsure finding put to the user as a yes/no question. Lives only in memory.
struct Maybe {
    SignalKind kind = SignalKind::Promise;
    QString key;      // the finding's identity within its kind, as in the user's marks
    QString question; // "Did you promise this?"
    QString text;     // the finding as shown
    Evidence evidence;
    QString place; // where it came from, as its finder words it for muting; may be empty

    // "<kind's raw value>:<key>" ("trip:LH1234|2026-05-01"); views remember answers by it.
    [[nodiscard]] QString id() const;

    bool operator==(const Maybe &) const = default;
};

namespace json {

template<>
struct EnumNames<SignalKind> {
    static constexpr std::pair<SignalKind, const char *> values[] = {
        {SignalKind::Promise, "promise"}, {SignalKind::Trip, "trip"},       {SignalKind::Person, "person"},
        {SignalKind::Payment, "payment"}, {SignalKind::Journal, "journal"}, {SignalKind::Health, "health"},
    };
};

template<>
struct EnumNames<Verdict> {
    static constexpr std::pair<Verdict, const char *> values[] = {
        {Verdict::Yes, "yes"}, {Verdict::No, "no"}, {Verdict::Unsure, "unsure"}};
};

template<>
struct EnumNames<NotRight> {
    static constexpr std::pair<NotRight, const char *> values[] = {
        {NotRight::WrongPerson, "wrongPerson"},
        {NotRight::NotReal, "notReal"},
        {NotRight::AlreadyDone, "alreadyDone"},
        {NotRight::DontCare, "dontCare"},
    };
};

template<>
struct Codec<Confidence> {
    static Result<QJsonValue> encode(Confidence v, const Options &) { return QJsonValue(int(v)); }
    static Result<Confidence> decode(const QJsonValue &v, const Options &);
};

} // namespace json

// The raw text of a kind, verdict or reason ("promise", "unsure", "notReal").
template<class E>
[[nodiscard]] QString rawValue(E value)
{
    return json::enumName(value);
}

// The case whose raw text is exactly `raw`; none for any other text (no default case).
template<class E>
[[nodiscard]] std::optional<E> fromRawValue(const QString &raw)
{
    return json::enumFromName<E>(raw);
}

} // namespace mivel
