#pragma once

// What the promise finder and the trip store hand to the memory tools. Both belong to areas
// that are built later (promises and signals; trips); the tools read only what is declared
// here, and are offered only once the owning area provides a source.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace mivel {

// How sure a finder is: high ones are shown as cards, medium ones only offered to the model as
// questions, low ones dropped.
enum class FindingConfidence { Low, Medium, High };

// A promise the user made in a message, mail or meeting.
struct PromiseFinding {
    enum class Area { Work, Life, Trip };

    QString text;   // the message as the user wrote it
    QString source; // where it was said ("Mail — Re: budget", "Slack #atlas")
    QDateTime at;
    QString to;     // the person it was made to
    std::optional<QDateTime> due;
    FindingConfidence confidence = FindingConfidence::Low;
    std::optional<QString> clear; // the promise written clearly as a task
    std::optional<QString> reply; // the other person's answer
    QJsonObject card; // the promise card's value; empty: the card shows the line only
    bool operator==(const PromiseFinding &) const = default;
};

// The promise finder.
class PromiseSource
{
public:
    virtual ~PromiseSource() = default;
    // The promises the user made since `since`, reading each conversation for at most
    // `readLimit`. Never fails: nothing found (memory off, no consent) is an empty list.
    [[nodiscard]] virtual QCoro::Task<QList<PromiseFinding>> find(QDateTime since,
                                                                  std::chrono::seconds readLimit) = 0;
    // The promise as a task ("Send Rusa the budget") from the line and the person.
    [[nodiscard]] virtual QString taskText(const QString &line, const QString &person) const = 0;
    // Whether it was made at work, in private life or about a trip.
    [[nodiscard]] virtual PromiseFinding::Area areaOf(const PromiseFinding &promise) const = 0;
};

// One flight or train leg.
struct TripFinding {
    enum class Kind { Flight, Train };
    struct Place {
        QString code; // airport or station code
        QString city;
        [[nodiscard]] bool isKnown() const { return !code.isEmpty() || !city.isEmpty(); }
        bool operator==(const Place &) const = default;
    };

    Kind kind = Kind::Flight;
    QString number;
    QString carrier;
    Place from;
    Place to;
    QDateTime departs;
    std::optional<QDateTime> arrives;
    QString confirmation; // the booking code
    QString seat;
    QString gate;
    QString terminal;
    QString source; // where it was found
    FindingConfidence confidence = FindingConfidence::Low;

    // "Flight to Milan" when both places are known (the city, else the code), else
    // "Train 9512", else "Flight".
    [[nodiscard]] QString title() const;
    bool operator==(const TripFinding &) const = default;
};

// The trip store.
class TripSource
{
public:
    enum class Freshness { Cached, Fresh };

    virtual ~TripSource() = default;
    // The trips departing after now - 12 h and before now + days, not ended more than an hour
    // ago, earliest first, gathered again when `Fresh`. Never fails.
    [[nodiscard]] virtual QCoro::Task<QList<TripFinding>> upcoming(QDateTime now, int days, Freshness freshness) = 0;
    // Whether booking mails were among the places looked in (the mail index could be read).
    [[nodiscard]] virtual bool readsBookingMail() const = 0;
};

} // namespace mivel
