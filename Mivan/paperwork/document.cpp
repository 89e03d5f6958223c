#include "paperwork/document.h"

#include "app/log.h"
#include "app/skeletondate.h"
#include "paperwork/documentreading.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace mivel {
namespace {

using Kind = LifeDocument::Kind;

struct KindRow {
    Kind kind;
    const char *title;
    const char *symbol;
    const char *colour;
    int window;
};

constexpr KindRow kKindRows[] = {
    {Kind::Passport, "Passport", "globe.europe.africa.fill", "#6366F1", 120},
    {Kind::IdCard, "ID card", "person.text.rectangle.fill", "#0EA5E9", 60},
    {Kind::DrivingLicence, "Driving licence", "car.side.fill", "#F97316", 60},
    {Kind::ResidencePermit, "Residence permit", "house.lodge.fill", "#14B8A6", 90},
    {Kind::Visa, "Visa", "airplane.departure", "#06B6D4", 60},
    {Kind::Insurance, "Insurance", "shield.lefthalf.filled", "#22C55E", 30},
    {Kind::Warranty, "Warranty", "checkmark.seal.fill", "#EAB308", 30},
    {Kind::Contract, "Contract", "signature", "#8B5CF6", 60},
    {Kind::Vehicle, "Car", "wrench.and.screwdriver.fill", "#EF4444", 30},
    {Kind::Other, "Document", "doc.text.fill", "#64748B", 30},
};

const KindRow &row(Kind kind)
{
    return kKindRows[static_cast<int>(kind)];
}

bool fileExists(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QFileInfo::exists(*path);
}

} // namespace

const QList<Kind> &LifeDocument::kinds()
{
    static const QList<Kind> all = [] {
        QList<Kind> list;
        for (const KindRow &r : kKindRows)
            list << r.kind;
        return list;
    }();
    return all;
}

QString LifeDocument::rawValue(Kind kind)
{
    return json::enumName(kind);
}

std::optional<Kind> LifeDocument::kindFromRaw(const QString &raw)
{
    return json::enumFromName<Kind>(raw);
}

QString LifeDocument::kindTitle(Kind kind)
{
    return QString::fromLatin1(row(kind).title);
}

QString LifeDocument::symbol(Kind kind)
{
    return QString::fromLatin1(row(kind).symbol);
}

QString LifeDocument::colorHex(Kind kind)
{
    return QString::fromLatin1(row(kind).colour);
}

int LifeDocument::renewalWindow(Kind kind)
{
    return row(kind).window;
}

int calendarDaysBetween(const QDateTime &date, const QDateTime &reference, const QTimeZone &zone)
{
    if (!date.isValid() || !reference.isValid())
        return 0;
    return int(reference.toTimeZone(zone).date().daysTo(date.toTimeZone(zone).date()));
}

bool sameCalendarDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b, const QTimeZone &zone)
{
    if (!a || !b || !a->isValid() || !b->isValid())
        return false;
    return a->toTimeZone(zone).date() == b->toTimeZone(zone).date();
}

void sortDocumentsByExpiry(QList<LifeDocument> &documents)
{
    std::stable_sort(documents.begin(), documents.end(), &LifeDocument::expiresBefore);
}

QString mediumDateIn(const QDateTime &when, const QTimeZone &zone)
{
    if (!when.isValid())
        return {};
    return mediumDayText(when.toTimeZone(zone).date(), QLocale());
}

std::optional<int> LifeDocument::daysLeft(const QDateTime &now, const QTimeZone &zone) const
{
    if (!expires)
        return std::nullopt;
    return calendarDaysBetween(*expires, now, zone);
}

QString LifeDocument::expiryText(const QDateTime &now, const QTimeZone &zone) const
{
    const std::optional<int> days = daysLeft(now, zone);
    if (!days)
        return QStringLiteral("no date");
    const QString date = mediumDateIn(*expires, zone);
    const int d = *days;
    if (d < 0)
        return QStringLiteral("expired ") + date;
    if (d == 0)
        return QStringLiteral("expires today");
    if (d <= 60)
        return QStringLiteral("expires in %1 day%2 \u00B7 %3").arg(d).arg(d == 1 ? QString() : QStringLiteral("s"), date);
    return QStringLiteral("expires ") + date;
}

bool LifeDocument::renewNow(const QDateTime &now, const QTimeZone &zone) const
{
    const std::optional<int> days = daysLeft(now, zone);
    return days && *days >= -30 && *days <= renewalWindow(kind);
}

QString LifeDocument::renewalPrompt(const QDateTime &now) const
{
    return QStringLiteral("My ") + kindTitle(kind).toLower() + QLatin1Char(' ') + expiryText(now)
           + QStringLiteral(". Help me renew it: what do I need, and where do I book it?");
}

bool LifeDocument::expiresBefore(const LifeDocument &a, const LifeDocument &b)
{
    if (!a.expires)
        return false;
    if (!b.expires)
        return true;
    return *a.expires < *b.expires;
}

bool LifeDocument::isSameDocument(const LifeDocument &a, const LifeDocument &b)
{
    if (a.fingerprint && b.fingerprint)
        return *a.fingerprint == *b.fingerprint;
    if (a.content && b.content && *a.content == *b.content)
        return true;
    if (a.file && b.file && *a.file == *b.file)
        return true;
    if (a.kind != b.kind)
        return false;
    if (a.holder && b.holder)
        return *a.holder == *b.holder && sameCalendarDay(a.expires, b.expires);
    if (a.title.toLower() != b.title.toLower())
        return false;
    if (sameCalendarDay(a.expires, b.expires))
        return a.title != kindTitle(a.kind);
    // Two dated records of one title that run out on different days are two documents (two
    // warranties, this year's and last year's car insurance), whether or not they have files.
    if (a.expires && b.expires)
        return false;
    return !(a.file && b.file);
}

LifeDocument LifeDocument::merging(const LifeDocument &existing, const LifeDocument &newer)
{
    LifeDocument merged = newer;
    merged.id = existing.id;
    merged.added = newer.added < existing.added ? newer.added : existing.added;
    if (!merged.expires)
        merged.expires = existing.expires;
    if (!merged.fingerprint)
        merged.fingerprint = existing.fingerprint;
    if (!merged.holder)
        merged.holder = existing.holder;
    if (!merged.content)
        merged.content = existing.content;
    if (!merged.country)
        merged.country = existing.country;

    if (fileExists(existing.file))
        merged.file = existing.file;
    else if (fileExists(newer.file))
        merged.file = newer.file;
    else if (!existing.file)
        merged.file = newer.file;
    else
        merged.file = existing.file;

    if (!newer.holder && existing.holder)
        merged.title = existing.title;
    else if (newer.title == kindTitle(newer.kind) && existing.title != kindTitle(existing.kind))
        merged.title = existing.title;

    if (newer.note.isEmpty())
        merged.note = existing.note;
    merged.kind = newer.kind;
    return merged;
}

QList<LifeDocument> DocumentStore::deduplicate(const QList<LifeDocument> &list)
{
    QList<LifeDocument> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LifeDocument &a, const LifeDocument &b) { return a.added < b.added; });
    QList<LifeDocument> kept;
    kept.reserve(sorted.size());
    for (const LifeDocument &r : std::as_const(sorted)) {
        auto match = std::find_if(kept.begin(), kept.end(),
                                  [&](const LifeDocument &k) { return LifeDocument::isSameDocument(k, r); });
        if (match != kept.end())
            *match = LifeDocument::merging(*match, r);
        else
            kept << r;
    }
    return kept;
}

void DocumentStore::insertOrMerge(QList<LifeDocument> &list, const LifeDocument &document)
{
    auto match = std::find_if(list.begin(), list.end(),
                              [&](const LifeDocument &s) { return LifeDocument::isSameDocument(s, document); });
    if (match != list.end())
        *match = LifeDocument::merging(*match, document);
    else
        list << document;
    list = deduplicate(list);
}

namespace {

// Whether `file`, there before the store loaded it, is gone: set aside as unreadable.
bool wasSetAside(const std::optional<QString> &file, bool existed)
{
    return file && existed && !QFileInfo::exists(*file);
}

} // namespace

void logSetAside(const QString &file)
{
    // File names only: never what the documents say.
    const QString kept = newestSetAsideName(file);
    logLine(QStringLiteral("couldn't read %1; kept it as %2 and started with an empty list")
                .arg(QFileInfo(file).fileName(), kept.isEmpty() ? QStringLiteral("a set-aside copy") : kept));
}

DocumentStore::DocumentStore(std::optional<QString> file)
    : m_existed(file && QFileInfo::exists(*file))
    , m_store(file, {})
{
    // The store starts empty when its file can't be read; the old one is kept beside it, and
    // that is said, so no list of documents disappears without a trace.
    if (wasSetAside(file, m_existed))
        logSetAside(*file);
    m_store.modify([](QList<LifeDocument> &list) {
        // Digests made before they were keyed are dropped: the record stays, known by its file
        // and its bytes' digest, and gets keyed digests when its file is read again.
        for (LifeDocument &d : list) {
            if (d.fingerprint && !isKeyedDigest(d.fingerprint))
                d.fingerprint.reset();
            if (d.holder && !isKeyedDigest(d.holder))
                d.holder.reset();
        }
        QList<LifeDocument> merged = deduplicate(list);
        if (merged.size() < list.size())
            list = std::move(merged);
    });
    (void)m_store.save();
}

QList<LifeDocument> DocumentStore::all() const
{
    return m_store.value();
}

std::expected<void, QString> DocumentStore::upsert(const LifeDocument &document)
{
    QList<LifeDocument> before;
    m_store.modify([&](QList<LifeDocument> &list) {
        before = list;
        insertOrMerge(list, document);
    });
    auto saved = m_store.save();
    // What the list shows is what the file holds: a change that wasn't written is taken back.
    if (!saved)
        m_store.setValue(std::move(before));
    return saved;
}

std::expected<std::optional<LifeDocument>, QString> DocumentStore::remove(const QUuid &id)
{
    qsizetype at = -1;
    std::optional<LifeDocument> removed = m_store.modify([&](QList<LifeDocument> &list) -> std::optional<LifeDocument> {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).id == id) {
                at = i;
                return list.takeAt(i);
            }
        return std::nullopt;
    });
    if (!removed)
        return std::optional<LifeDocument>{};
    if (auto saved = m_store.save(); !saved) {
        // Still in the file: it stays in the list too.
        m_store.modify([&](QList<LifeDocument> &list) { list.insert(std::min(at, list.size()), *removed); });
        return std::unexpected(saved.error());
    }
    return removed;
}

QList<LifeDocument> DocumentStore::renewalsDue(const QDateTime &now) const
{
    QList<LifeDocument> list = all();
    sortDocumentsByExpiry(list);
    QList<LifeDocument> due;
    for (const LifeDocument &d : std::as_const(list))
        if (d.renewNow(now))
            due << d;
    return due;
}

} // namespace mivel
