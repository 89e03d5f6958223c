#include "trips/qml/tripautopilotrowmodel.h"

#include "app/skeletondate.h"

#include "trips/airports.h"
#include "trips/triptexts.h"

#include "trips/tripprep.h"

#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QPointer>

#include <atomic>

namespace mivel {

namespace {

std::atomic<const TripPreparation *> g_services{nullptr};

QColor hex(const char *text)
{
    return QColor(QLatin1String(text));
}

} // namespace

TripAutopilotRowModel::TripAutopilotRowModel(QObject *parent)
    : QObject(parent)
{
}

TripAutopilotRowModel::~TripAutopilotRowModel() = default;

void TripAutopilotRowModel::setServices(const TripPreparation *services)
{
    g_services.store(services);
}

QDateTime TripAutopilotRowModel::now() const
{
    const TripPreparation *services = g_services.load();
    return services && services->now ? services->now() : QDateTime::currentDateTimeUtc();
}

void TripAutopilotRowModel::setTrip(const QVariantMap &map)
{
    if (map == m_tripMap)
        return;
    m_tripMap = map;
    const auto decoded = json::fromValue<Trip>(QJsonObject::fromVariantMap(map));
    const std::optional<Trip> trip = decoded ? std::optional<Trip>(*decoded) : std::nullopt;
    const bool sameTrip = trip && m_trip && trip->sameId(*m_trip);
    m_trip = trip;
    Q_EMIT tripChanged();
    Q_EMIT changed();
    if (!sameTrip)
        load();
}

void TripAutopilotRowModel::setTripValue(const Trip &trip)
{
    const auto value = json::toValue(trip);
    if (value)
        setTrip(value->toObject().toVariantMap());
}

QVariantMap TripAutopilotRowModel::packing() const
{
    if (!m_packing)
        return {};
    const auto value = json::toValue(*m_packing);
    return value ? value->toObject().toVariantMap() : QVariantMap();
}

void TripAutopilotRowModel::setPacking(const QVariantMap &map)
{
    if (map.isEmpty()) {
        m_packing.reset();
    } else {
        const auto decoded = json::fromValue<TripAutopilot::Packing>(QJsonObject::fromVariantMap(map));
        if (!decoded)
            return;
        m_packing = *decoded;
    }
    Q_EMIT changed();
}

// The load of one row; its frame keeps copies of what it reads and checks that the row is
// still there, and still on the same trip, after every wait.
struct RowLoad {
    static QCoro::Task<void> run(QPointer<TripAutopilotRowModel> self, quint64 generation, Trip trip,
                                 const TripPreparation *services)
    {
        const QDateTime now = services->now ? services->now() : QDateTime::currentDateTimeUtc();
        auto current = [&] { return self && self->m_generation == generation; };
        auto finish = [&] {
            if (current()) {
                self->m_loading = false;
                Q_EMIT self->changed();
                Q_EMIT self->loaded();
            }
        };
        if (!services->tripsOn() || trip.departs <= now || !services->upcoming) {
            finish();
            co_return;
        }
        const QList<Trip> upcoming = co_await services->upcoming(now);
        if (!current())
            co_return;
        const QList<TravelDocument> documents = services->documentList();
        self->m_passport = TripAutopilot::passportCheck(trip, upcoming, documents);
        if (services->visaCheckOn()) {
            self->m_visa = VisaCheck::known(trip, upcoming, services->known());
            const VisaCheck::PassportChoice choice = VisaCheck::passportChoice(services->passportSetting(), documents);
            if (choice.kind == VisaCheck::PassportChoice::Kind::Several && TripAutopilot::isInternational(trip).value_or(false))
                self->m_whichPassport = true;
        }
        Q_EMIT self->changed();
        if (now.secsTo(trip.departs) < 1209600) {
            TripAutopilot::Packing packing =
                co_await TripAutopilot::preparePacking(trip, upcoming, now, services->packingSources());
            if (!current())
                co_return;
            self->m_packing = std::move(packing);
        }
        finish();
    }
};

void TripAutopilotRowModel::load()
{
    ++m_generation;
    const TripPreparation *services = g_services.load();
    if (!m_trip || !services) {
        Q_EMIT loaded();
        return;
    }
    m_loading = true;
    Q_EMIT changed();
    RowLoad::run(QPointer<TripAutopilotRowModel>(this), m_generation, *m_trip, services);
}

void TripAutopilotRowModel::checkIn()
{
    const TripPreparation *services = g_services.load();
    if (!m_trip || !services)
        return;
    if (const auto page = TripAutopilot::checkInPage(*m_trip))
        services->openPage(*page);
}

void TripAutopilotRowModel::openVisaPage()
{
    const TripPreparation *services = g_services.load();
    if (!m_visa || !services)
        return;
    // Only an https page with a host opens, whatever "visas.json" was edited to hold.
    if (const auto page = m_visa->second.officialSource())
        services->openPage(*page);
}

void TripAutopilotRowModel::toggle(const QString &itemId)
{
    const TripPreparation *services = g_services.load();
    if (!m_trip || !services || !services->packing)
        return;
    TripAutopilot::Ticked ticked = TripAutopilot::tickPacked(*services->packing, *m_trip, itemId);
    m_packing = std::move(ticked.packing);
    m_tickProblem = ticked.problem.value_or(QString());
    Q_EMIT changed();
}

std::pair<QString, QString> TripAutopilotRowModel::visaLook(VisaCheck::Need need)
{
    switch (need) {
    case VisaCheck::Need::None:
        return {QStringLiteral("checkmark.seal.fill"), QStringLiteral("#10B981")};
    case VisaCheck::Need::Authorisation:
    case VisaCheck::Need::OnArrival:
        return {QStringLiteral("doc.badge.clock.fill"), QStringLiteral("#F59E0B")};
    case VisaCheck::Need::Visa:
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("#EF4444")};
    case VisaCheck::Need::Unsure:
        break;
    }
    return {QStringLiteral("questionmark.circle"), QStringLiteral("#64748B")};
}

QString TripAutopilotRowModel::tooltip(const VisaCheck::Question &question, const VisaCheck::Answer &answer)
{
    QStringList parts;
    if (!answer.note.isEmpty())
        parts << answer.note;
    if (answer.passportRule && !answer.passportRule->isEmpty())
        parts << QStringLiteral("Passport: ") + *answer.passportRule + u'.';
    parts << QStringLiteral("For a ") + VisaCheck::plainCountryName(question.passport) + QStringLiteral(" passport, as a ")
                 + (question.transit ? QStringLiteral("stop on the way") : QStringLiteral("visitor")) + u'.';
    const QUrl source = answer.source ? QUrl(*answer.source) : QUrl();
    if (!source.host().isEmpty())
        parts << QStringLiteral("From ") + source.host(QUrl::FullyEncoded) + u',';
    else
        parts << QStringLiteral("No official page found —");
    parts << QStringLiteral("checked ") + TripAutopilot::abbreviatedDate(answer.checked)
                 + QStringLiteral(" by your AI.");
    return parts.join(u' ');
}

QString TripAutopilotRowModel::visaText() const
{
    return m_visa ? VisaCheck::headline(m_visa->second, m_visa->first) : QString();
}

QString TripAutopilotRowModel::visaSymbol() const
{
    return m_visa ? visaLook(m_visa->second.need).first : QString();
}

QColor TripAutopilotRowModel::visaTint() const
{
    return m_visa ? QColor(visaLook(m_visa->second.need).second) : neutralTint();
}

QString TripAutopilotRowModel::visaTooltip() const
{
    return m_visa ? tooltip(m_visa->first, m_visa->second) : QString();
}

QString TripAutopilotRowModel::visaUnsaved() const
{
    const TripPreparation *services = g_services.load();
    if (!m_visa || !services)
        return {};
    return VisaCheck::unsavedNote(services->known(), m_visa->first).value_or(QString());
}

QString TripAutopilotRowModel::checkInState() const
{
    if (!m_trip)
        return QStringLiteral("none");
    const auto opens = TripAutopilot::checkInOpens(*m_trip);
    const QDateTime at = now();
    if (!opens || m_trip->departs <= at)
        return QStringLiteral("none");
    return at >= *opens ? QStringLiteral("open") : QStringLiteral("soon");
}

QString TripAutopilotRowModel::checkInPhrase() const
{
    if (!m_trip)
        return {};
    const auto opens = TripAutopilot::checkInOpens(*m_trip);
    if (!opens)
        return {};
    const bool known = TripAutopilot::checkInAirlines().contains(TripAutopilot::airlineCode(*m_trip).value_or(QString()));
    // On the departure airport's clock in the desktop's clock format ("Fri 10:25"), as the pass says it.
    const QLocale locale;
    const QDateTime there = opens->toTimeZone(placeZone(m_trip->from, QTimeZone::systemTimeZone()));
    return QStringLiteral("Check-in ") + (known ? QStringLiteral("opens") : QStringLiteral("usually opens")) + u' '
           + formattedDay(there.date(), DayForm::Weekday, locale) + u' ' + placeTime(*opens, m_trip->from, TripClock::desktop());
}

bool TripAutopilotRowModel::checkInEnabled() const
{
    return m_trip && TripAutopilot::checkInPage(*m_trip).has_value();
}

QString TripAutopilotRowModel::passportText() const
{
    if (!m_passport || m_passport->kind == TripAutopilot::PassportCheck::Kind::Fine)
        return {};
    return m_passport->kind == TripAutopilot::PassportCheck::Kind::ExpiresSoon ? QStringLiteral("Passport runs out soon")
                                                                               : QStringLiteral("No passport date kept");
}

QString TripAutopilotRowModel::passportSymbol() const
{
    if (!m_passport)
        return {};
    return m_passport->kind == TripAutopilot::PassportCheck::Kind::ExpiresSoon ? QStringLiteral("exclamationmark.triangle.fill")
                                                                               : QStringLiteral("questionmark.circle");
}

QColor TripAutopilotRowModel::passportTint() const
{
    return m_passport && m_passport->kind == TripAutopilot::PassportCheck::Kind::ExpiresSoon ? hex("#EF4444") : hex("#F59E0B");
}

QString TripAutopilotRowModel::weatherText() const
{
    return m_packing && m_packing->weather ? *m_packing->weather : QString();
}

QString TripAutopilotRowModel::packingLabel() const
{
    if (!m_packing)
        return {};
    return QStringLiteral("Packing %1/%2").arg(m_packing->checkedCount()).arg(m_packing->items.size());
}

QString TripAutopilotRowModel::packingTitle() const
{
    if (!m_trip)
        return {};
    return QStringLiteral("Pack for ") + (m_trip->to.city.isEmpty() ? m_trip->to.code : m_trip->to.city);
}

QString TripAutopilotRowModel::packingNote() const
{
    const TripPreparation *services = g_services.load();
    QStringList notes;
    if (services && !services->packingNote.isEmpty())
        notes << services->packingNote;
    if (!m_tickProblem.isEmpty())
        notes << m_tickProblem;
    return notes.join(u' ');
}

QVariantList TripAutopilotRowModel::packingItems() const
{
    QVariantList items;
    if (!m_packing)
        return items;
    for (const TripAutopilot::PackingItem &item : m_packing->items)
        items << QVariantMap{{QStringLiteral("id"), item.id},
                             {QStringLiteral("title"), item.title},
                             {QStringLiteral("checked"), item.checked.value_or(false)}};
    return items;
}

QVariantMap TripAutopilotRowModel::jetLag() const
{
    if (!m_trip)
        return {};
    const TripPreparation *services = g_services.load();
    return JetLag::pill(*m_trip, now(), services && services->usualSleep ? services->usualSleep() : JetLag::UsualSleep{},
                        TripClock::desktop());
}

QColor TripAutopilotRowModel::neutralTint() const
{
    return hex("#64748B");
}

QColor TripAutopilotRowModel::weatherTint() const
{
    return hex("#0EA5E9");
}

QColor TripAutopilotRowModel::doneTint() const
{
    return hex("#10B981");
}

} // namespace mivel
