#include "paperwork/looseendsview.h"

#include "app/lifeswitches.h"
#include "paperwork/ordersettle.h"

#include <QPointer>

namespace mivel {

LooseEndRowView looseEndRow(const LooseEnd &end, const QLocale &locale)
{
    LooseEndRowView row;
    row.id = end.id;
    row.title = end.person + QStringLiteral(" is waiting");
    QStringList parts;
    if (!end.subject.trimmed().isEmpty())
        parts << end.subject.trimmed();
    if (end.received.isValid())
        parts << QStringLiteral("since ") + locale.dayName(end.received.toLocalTime().date().dayOfWeek(), QLocale::LongFormat);
    row.detail = parts.join(QStringLiteral(" · "));
    row.question = end.question;
    return row;
}

LooseEndsModel::LooseEndsModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_undo, &UndoBarModel::undone, this, [this] { reload(); });
}

void LooseEndsModel::setStore(LooseEndStore *store)
{
    m_services.store = store;
    reload();
}

void LooseEndsModel::setOpenMail(std::function<QCoro::Task<bool>(LooseEnd)> openMail)
{
    m_services.openMail = std::move(openMail);
}

void LooseEndsModel::reload()
{
    QVariantList rows;
    if (m_services.store && (!m_services.settings || isLifeFeatureOn(*m_services.settings, LifeFeature::LooseEnds)))
        for (const LooseEnd &end : m_services.store->open()) {
            const LooseEndRowView row = looseEndRow(end, m_services.locale);
            rows << QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("detail"), row.detail},
                                {QStringLiteral("question"), row.question}};
        }
    m_rows = std::move(rows);
    Q_EMIT changed();
}

void LooseEndsModel::done(const QString &id)
{
    m_message.clear();
    m_failed = false;
    if (!m_services.store)
        return;
    QString person;
    for (const LooseEnd &end : m_services.store->open())
        if (end.id == id) {
            person = end.person;
            break;
        }
    const auto settled = settleLooseEnd(*m_services.store, id);
    if (!settled) {
        m_message = settled.error();
        m_failed = true;
    } else if (*settled) {
        Undoable offer = **settled;
        offer.title = person + QStringLiteral(" — done");
        m_undo.offer(std::move(offer));
    }
    reload();
}

void LooseEndsModel::reply(const QString &id)
{
    m_message.clear();
    m_failed = false;
    if (!m_services.store)
        return;
    for (const LooseEnd &end : m_services.store->open())
        if (end.id == id) {
            openMail(end);
            return;
        }
}

QCoro::Task<void> LooseEndsModel::openMail(LooseEnd end)
{
    QPointer<LooseEndsModel> self = this;
    const std::function<QCoro::Task<bool>(LooseEnd)> open = m_services.openMail;
    bool opened = false;
    if (open) {
        auto opening = open(std::move(end));
        opened = co_await std::move(opening);
    }
    if (!self || opened)
        co_return;
    self->m_message = QStringLiteral("There's no mail program set up to open this mail.");
    self->m_failed = true;
    Q_EMIT self->changed();
}

} // namespace mivel
