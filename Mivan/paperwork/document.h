#pragma once

// The user's household papers that run out (passports, ID cards, licences, permits, visas,
// insurance, warranties, contracts, car papers), kept in "documents.json" by `DocumentStore`.
// The same real document reaches the store from several sides (a scan of the user's files, a
// machine-readable zone, mail, the add tool, a drop), so records of one document are merged by
// fixed match and merge rules on every add and once when the file loads.
//
// Days are whole calendar days in the local time zone (`calendarDaysBetween`), never elapsed
// hours divided by 24.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace mivel {

struct LifeDocument {
    enum class Kind {
        Passport,
        IdCard,
        DrivingLicence,
        ResidencePermit,
        Visa,
        Insurance,
        Warranty,
        Contract,
        Vehicle,
        Other,
    };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::Other;
    QString title;
    std::optional<QDateTime> expires;
    std::optional<QString> file; // full path of the document's file
    QString note;
    QDateTime added = QDateTime::currentDateTimeUtc();
    std::optional<QString> fingerprint; // digest of kind and number read from the zone
    std::optional<QString> holder;      // digest of the holder's names, never the names
    std::optional<QString> content;     // digest of the file's bytes
    std::optional<QString> country;     // a passport's two-letter country

    bool operator==(const LifeDocument &) const = default;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &LifeDocument::id),
                          json::field("kind", &LifeDocument::kind),
                          json::field("title", &LifeDocument::title),
                          json::field("expires", &LifeDocument::expires),
                          json::field("file", &LifeDocument::file),
                          json::field("note", &LifeDocument::note),
                          json::field("added", &LifeDocument::added),
                          json::field("fingerprint", &LifeDocument::fingerprint),
                          json::field("holder", &LifeDocument::holder),
                          json::field("content", &LifeDocument::content),
                          json::field("country", &LifeDocument::country)};
    }

    // The kinds in declaration order.
    static const QList<Kind> &kinds();
    // "passport", "idCard", ... and back (exact, case-sensitive).
    [[nodiscard]] static QString rawValue(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFromRaw(const QString &raw);
    // "Passport", "ID card", "Driving licence", ... "Car", "Document".
    [[nodiscard]] static QString kindTitle(Kind kind);
    [[nodiscard]] static QString symbol(Kind kind);
    [[nodiscard]] static QString colorHex(Kind kind);
    // Days before the expiry from which renewing is due: passport 120, residence permit 90,
    // ID card, licence, visa and contract 60, the others 30.
    [[nodiscard]] static int renewalWindow(Kind kind);

    // Calendar days from today to the expiry; none without one; negative once run out.
    [[nodiscard]] std::optional<int> daysLeft(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    // "no date", "expired 3 Mar 2027", "expires today", "expires in 45 days · 17 Apr 2027",
    // "expires 17 Apr 2027" (more than 60 days away).
    [[nodiscard]] QString expiryText(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    [[nodiscard]] QString expiryText() const { return expiryText(QDateTime::currentDateTimeUtc()); }
    // Due for renewal: from 30 days after it ran out up to its kind's window before.
    [[nodiscard]] bool renewNow(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    // "My passport expires in 45 days · ... Help me renew it: what do I need, and where do I book it?"
    [[nodiscard]] QString renewalPrompt(const QDateTime &now) const;
    [[nodiscard]] QString renewalPrompt() const { return renewalPrompt(QDateTime::currentDateTimeUtc()); }

    // Ordering by expiry, undated last.
    [[nodiscard]] static bool expiresBefore(const LifeDocument &a, const LifeDocument &b);
    // Whether `newer` describes the document `stored` is (not symmetric).
    [[nodiscard]] static bool isSameDocument(const LifeDocument &stored, const LifeDocument &newer);
    // One record of the two: the newer's values where it has them, with the existing id, the
    // earlier added date, a file path that exists, and the fuller title.
    [[nodiscard]] static LifeDocument merging(const LifeDocument &existing, const LifeDocument &newer);
};

// Whole calendar days from the start of `reference`'s day to the start of `date`'s day in `zone`.
[[nodiscard]] int calendarDaysBetween(const QDateTime &date, const QDateTime &reference,
                                      const QTimeZone &zone = QTimeZone::systemTimeZone());
// True only when both are given and fall on one day in `zone`.
[[nodiscard]] bool sameCalendarDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b,
                                   const QTimeZone &zone = QTimeZone::systemTimeZone());
// Stable sort by expiry, soonest first, undated last.
void sortDocumentsByExpiry(QList<LifeDocument> &documents);
// The day `when` falls on in `zone`, in the locale's medium style ("3 Mar 2027").
[[nodiscard]] QString mediumDateIn(const QDateTime &when, const QTimeZone &zone = QTimeZone::systemTimeZone());

class DocumentStore
{
public:
    // Loads `file` (usually dataFolder() + "/documents.json"), merges duplicates when there are
    // any, and writes the file once. A file that can't be read is set aside, never written over.
    explicit DocumentStore(std::optional<QString> file);

    [[nodiscard]] QList<LifeDocument> all() const;
    // Adds the document or merges it into the one it matches; the list is then deduplicated
    // and ordered by added date. The error says why the file couldn't be written (the list is
    // then as it was).
    std::expected<void, QString> upsert(const LifeDocument &document);
    // Removes the document with that id and writes the file; none when no document has it. The
    // error says why the file couldn't be written (the document then stays in the list).
    std::expected<std::optional<LifeDocument>, QString> remove(const QUuid &id);
    // Dated documents from 30 days past expiry up to their window before, soonest first.
    [[nodiscard]] QList<LifeDocument> renewalsDue(const QDateTime &now) const;

    static void insertOrMerge(QList<LifeDocument> &list, const LifeDocument &document);
    [[nodiscard]] static QList<LifeDocument> deduplicate(const QList<LifeDocument> &list);

    [[nodiscard]] PrivateStore<QList<LifeDocument>> &store() { return m_store; }

private:
    bool m_existed = false; // before m_store: whether the file was there when the store loaded it
    PrivateStore<QList<LifeDocument>> m_store;
};

// Logs that a store's unreadable file was set aside and the store started empty (file names only).
void logSetAside(const QString &file);

} // namespace mivel

namespace mivel::json {
template<>
struct EnumNames<LifeDocument::Kind> {
    using K = LifeDocument::Kind;
    static constexpr std::pair<K, const char *> values[] = {
        {K::Passport, "passport"},   {K::IdCard, "idCard"},       {K::DrivingLicence, "drivingLicence"},
        {K::ResidencePermit, "residencePermit"}, {K::Visa, "visa"}, {K::Insurance, "insurance"},
        {K::Warranty, "warranty"},   {K::Contract, "contract"},   {K::Vehicle, "vehicle"},
        {K::Other, "other"}};
};
} // namespace mivel::json
