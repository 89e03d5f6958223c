#pragma once

// The visa check: which passports to look at, the entry question of a trip leg, the stored
// answers ("visas.json", by question key) and the dismissed entry warnings ("visa-handled.json"),
// the answer a trip shows, the entry flags of the coming 90 days, and the background refresh
// that asks the user's AI (with web access) for missing or stale answers.

#include "app/privatestore.h"
#include "trips/trip.h"
#include "trips/tripautopilot.h"
#include "trips/visaanswer.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace mivel::VisaCheck {

using AnswerStore = PrivateStore<std::map<QString, Answer>>;
using HandledStore = PrivateStore<QStringList>;

// The answers kept here that couldn't be saved: question key to why (the save's words). Any
// thread.
class UnsavedAnswers
{
public:
    // The save after the lookup of `key` failed; every answer not yet saved now has `why`.
    void failed(const QString &key, const QString &why);
    // A save went through: every answer is in the file.
    void saved();
    [[nodiscard]] bool any() const;
    [[nodiscard]] std::optional<QString> why(const QString &key) const;

private:
    mutable QMutex m_lock;
    QHash<QString, QString> m_why;
};

// The two files of a data folder, and the refresh's memory of failed lookups and saves.
struct Stores {
    explicit Stores(const QString &folder);
    AnswerStore answers;
    HandledStore handled;
    // Question keys whose lookup gave no answer, with when: not asked again for a while.
    QHash<QString, QDateTime> failed;
    // Answers looked up but not in "visas.json": saved again on the next refresh.
    UnsavedAnswers unsaved;
};

// Adds a dismissed warning's key (nothing when it is there); the newest 500 are kept.
void addHandledKey(QStringList &keys, const QString &key);

// The passport countries to check: the setting when not empty, else the passport documents'
// countries, each once, sorted.
[[nodiscard]] QStringList passports(const QString &setting, const QList<TravelDocument> &documents);
struct PassportChoice {
    enum class Kind { One, Several, None };
    Kind kind = Kind::None;
    QStringList countries;
};
[[nodiscard]] PassportChoice passportChoice(const QString &setting, const QList<TravelDocument> &documents);

// The entry question of a leg abroad for `passport`; none for a way home, a domestic leg, the
// way back of an earlier trip, or an airport not in the table.
[[nodiscard]] std::optional<Question> question(const Trip &trip, const QList<Trip> &all, const QString &passport);

// What the answer a trip shows is read from.
struct Known {
    QString passportSetting;          // "life.passport"
    QList<TravelDocument> documents;  // sorted by expiry
    const AnswerStore *answers = nullptr;
    const UnsavedAnswers *unsaved = nullptr;
};
// What the user is told where an answer shows while it couldn't be saved; none once it is saved.
[[nodiscard]] std::optional<QString> unsavedNote(const Known &from, const Question &question);
// The stored answer for the trip: the first passport's whose need is none or on arrival, else
// the first stored; none before a lookup stored one.
[[nodiscard]] std::optional<std::pair<Question, Answer>> known(const Trip &trip, const QList<Trip> &all,
                                                                const Known &from);

// A travel-entry warning of one trip.
struct EntryFlag {
    bool visa = false;
    std::optional<QString> name;
    QString headline;
    QString note;
    std::optional<QString> source;
    QString handledKey; // Trip::id "|" country
    std::optional<QString> unsaved; // unsavedNote
    bool operator==(const EntryFlag &) const = default;
};
// The warnings of the trips leaving within 90 days whose answer asks for a visa or an
// authorisation and which the user hasn't dismissed; by trip id. Empty while the check is off.
[[nodiscard]] QHash<QString, EntryFlag> entryFlags(const QList<Trip> &trips, const QDateTime &now, const Known &from,
                                                   const HandledStore &handled, bool visaCheckOn);
// Whether the user should say which passport they travel on: none is known and a trip goes
// abroad within 90 days.
[[nodiscard]] bool needsPassport(const QList<Trip> &trips, const QDateTime &now, const QString &passportSetting,
                                 const QList<TravelDocument> &documents, bool visaCheckOn);
[[nodiscard]] bool goesAbroadSoon(const Trip &trip, const QDateTime &now);

// Asks the AI one prompt; none for no answer. Must end by itself (the refresh gives it
// kLookupLimit and cancels through the handle).
using Ask = std::function<QCoro::Task<std::optional<QString>>(QString prompt)>;
inline constexpr std::chrono::seconds kLookupLimit{120};
// A lookup that gave no answer is asked again after this long, not on every refresh.
inline constexpr qint64 kRetryAfterSeconds = 6 * 3600;

// Whether a stored answer is still good for the question at `now`.
[[nodiscard]] bool isFresh(const Answer &answer, const Question &question, const QDateTime &now);

// Looks up missing or stale answers of the high-confidence trips leaving within 90 days, at
// most `limit` lookups, one at a time, earliest departure first; saves "visas.json" after each
// answer (first, when an earlier save failed). Gives the number of lookups made.
[[nodiscard]] QCoro::Task<int> refresh(QList<Trip> trips, QString passport, QDateTime now, Ask ask, int limit,
                                       std::shared_ptr<Stores> stores);

} // namespace mivel::VisaCheck
