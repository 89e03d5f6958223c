#include "phone/phonessection.h"

#include "app/relativedate.h"
#include "app/settingsstore.h"
#include "phone/linkservice.h"
#include "phone/pairedphones.h"

#include <QCoro/QCoroTask>
#include <QUuid>

namespace mivel::phone {

PhonesSection::PhonesSection(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_enabled(linkEnabled(m_parts.settings))
{
    connect(&m_parts.phones, &PairedPhones::changed, this, &PhonesSection::phonesChanged);
    connect(&m_parts.phones, &PairedPhones::saveProblemChanged, this, &PhonesSection::problemChanged);
    connect(&m_parts.link, &LinkService::problemChanged, this, &PhonesSection::problemChanged);
    connect(&m_parts.link, &LinkService::listeningChanged, this, &PhonesSection::problemChanged);
    connect(&m_parts.link, &LinkService::connectedChanged, this, &PhonesSection::phonesChanged);
    m_minute.setInterval(std::chrono::minutes(1));
    connect(&m_minute, &QTimer::timeout, this, &PhonesSection::phonesChanged);
    m_minute.start();
}

PhonesSection::~PhonesSection() = default;

void PhonesSection::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_parts.settings.setValue(QString::fromLatin1(kLinkEnabledKey), on);
    if (on)
        m_parts.link.start();
    else
        m_parts.link.stop();
    Q_EMIT enabledChanged();
    Q_EMIT problemChanged();
}

QVariantList PhonesSection::phones() const
{
    const QDateTime now = m_parts.now();
    QVariantList list;
    for (const PairedPhone &phone : m_parts.phones.phones()) {
        QString detail;
        if (phone.lastSeen)
            detail = QStringLiteral("Last connected ") + relativeDateText(phone.lastSeen, now).value_or(QString());
        else
            detail = QStringLiteral("Paired ") + relativeDateText(phone.added, now).value_or(QString());
        list.append(QVariantMap{{QStringLiteral("id"), phone.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("name"), phone.name},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("connected"), m_parts.link.isConnected(phone.id)}});
    }
    return list;
}

QString PhonesSection::problem() const
{
    if (!m_parts.phones.saveProblem().isEmpty())
        return QStringLiteral("The list of phones couldn't be saved: ") + m_parts.phones.saveProblem();
    return m_enabled ? m_parts.link.problem() : QString();
}

void PhonesSection::remove(const QString &id)
{
    const QUuid phone(id);
    if (phone.isNull())
        return;
    [](QPointer<PhonesSection> self, LinkService *link, QUuid phone) -> QCoro::Task<void> {
        std::expected<void, QString> removed = co_await link->removePhone(phone);
        if (self)
            self->setRemoveProblem(removed ? QString() : QStringLiteral("Couldn't remove the phone: ") + removed.error());
    }(QPointer<PhonesSection>(this), &m_parts.link, phone);
}

void PhonesSection::pairPhone()
{
    if (m_enabled && m_parts.showPairing)
        m_parts.showPairing();
}

void PhonesSection::setRemoveProblem(const QString &problem)
{
    if (problem == m_removeProblem)
        return;
    m_removeProblem = problem;
    Q_EMIT removeProblemChanged();
}

} // namespace mivel::phone
