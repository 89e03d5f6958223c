#pragma once

// Car and home upkeep: the recurring jobs the user follows (the car service, the seasonal tyre
// change, the gas safety check, the boiler service, the smoke alarms, the air-con or heating
// filter), the jobs offered in each country, the winter-tyre seasons, each job's next due date,
// and "upkeep.json" with the three changes the user makes (follow, done, stop following).
// Renewal mail turns into car papers (documents) or the boiler's due date.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "paperwork/document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>
#include <utility>

namespace mivel {

struct UpkeepItem {
    QUuid id = QUuid::createUuid();
    QString area;     // "car" or "home"
    QString templateId; // JSON "template": the template the item was made from
    QString title;
    std::optional<int> everyMonths;
    std::optional<QDateTime> lastDone;
    std::optional<QDateTime> due; // a fixed next date from mail, cleared when done
    std::optional<QString> note;
    std::optional<QString> source; // "you" or "mail"

    bool operator==(const UpkeepItem &) const = default;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &UpkeepItem::id),
                          json::field("area", &UpkeepItem::area),
                          json::field("template", &UpkeepItem::templateId),
                          json::field("title", &UpkeepItem::title),
                          json::field("everyMonths", &UpkeepItem::everyMonths),
                          json::field("lastDone", &UpkeepItem::lastDone),
                          json::field("due", &UpkeepItem::due),
                          json::field("note", &UpkeepItem::note),
                          json::field("source", &UpkeepItem::source)};
    }
};

namespace upkeep {

struct Template {
    QString id;
    QString area;
    QString title;
    std::optional<int> months;
    QString symbol;
    bool operator==(const Template &) const = default;
};

// A season: the (month, day) from which winter tyres are due and the one from which they may
// come off again.
struct TyreSeason {
    std::pair<int, int> winter;
    std::pair<int, int> summer;
    bool operator==(const TyreSeason &) const = default;
};

// The jobs offered for the region, in order: service, tyres (where there is a season), gas (GB
// and IE), boiler, smoke, filter.
[[nodiscard]] QList<Template> templates(const QString &region);
[[nodiscard]] std::optional<TyreSeason> tyreSeason(const QString &region);
// The next due date in `zone`, or none.
[[nodiscard]] std::optional<QDateTime> nextDue(const UpkeepItem &item, const QDateTime &now, const QString &region,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// The three changes, applied to the list in place.
void follow(QList<UpkeepItem> &items, const Template &job, const std::optional<QDateTime> &lastDone);
void markDone(QList<UpkeepItem> &items, const QUuid &id, const QDateTime &at);
void stopFollowing(QList<UpkeepItem> &items, const QUuid &id);

// The car's papers among the documents, in their order: vehicle documents and insurance whose
// title and note name a car.
[[nodiscard]] QList<LifeDocument> carPapers(const QList<LifeDocument> &documents);
// "Servicing, papers and home checks", or "<n> coming up".
[[nodiscard]] QString sectionSubtitle(const QList<UpkeepItem> &items, const QList<LifeDocument> &papers,
                                      const QDateTime &now, const QString &region);

} // namespace upkeep

// "upkeep.json" and the renewal mail that feeds it and the car papers.
class UpkeepStore
{
public:
    UpkeepStore(std::optional<QString> file, DocumentStore &documents);

    [[nodiscard]] QList<UpkeepItem> items() const;
    std::expected<void, QString> follow(const upkeep::Template &job, const std::optional<QDateTime> &lastDone = {});
    std::expected<void, QString> markDone(const QUuid &id, const QDateTime &at);
    // Removes the job; unchanged when the list can't be written (the error says why).
    std::expected<void, QString> stopFollowing(const QUuid &id);
    // Puts a job that was stopped back where it stood (the undo of stopFollowing).
    std::expected<void, QString> restore(const UpkeepItem &item, qsizetype at);

    // A renewal read from mail: "inspection", "road_tax" and "car_insurance" become car papers,
    // "boiler" the boiler service's due date. True when something changed or a later boiler
    // date was already known. Days outside a week before to 400 days after the mail are ignored.
    bool applyRenewal(const std::optional<QString> &renewal, const QDateTime &day, const QDateTime &received,
                      const QString &source, const QString &region);
    // Makes or moves on the document of that kind and title (a later expiry is never replaced).
    void recordDocument(LifeDocument::Kind kind, const QString &title, const QDateTime &day);

    [[nodiscard]] PrivateStore<QList<UpkeepItem>> &store() { return m_store; }

private:
    bool m_existed = false; // before m_store
    PrivateStore<QList<UpkeepItem>> m_store;
    DocumentStore &m_documents;
};

} // namespace mivel
