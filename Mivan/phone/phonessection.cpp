#include "phone/phonessection.h"

#include "app/crypto.h"
#include "app/relativedate.h"
#include "app/settingsstore.h"
#include "phone/linkservice.h"
#include "phone/pairedphones.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <algorithm>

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
    connect(&m_parts.link, &LinkService::keylessChanged, this, &PhonesSection::phonesChanged);
    m_minute.setInterval(std::chrono::minutes(1));
    connect(&m_minute, &QTimer::timeout, this, &PhonesSection::phonesChanged);
    m_minute.start();
    m_undo.setSingleShot(true);
    m_undo.setInterval(kUndoFor);
    connect(&m_undo, &QTimer::timeout, this, &PhonesSection::forgetRemoved);
}

PhonesSection::~PhonesSection()
{
    if (m_removed)
        crypto::wipe(m_removed->key);
}

void PhonesSection::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_parts.settings.setValue(QString::fromLatin1(kLinkEnabledKey), on);
    m_parts.link.log(on ? QStringLiteral("switched on in Settings › Phone") : QStringLiteral("switched off in Settings › Phone"));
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
    const QList<PairedPhone> paired = m_parts.phones.phones();
    QVariantList list;
    for (const PairedPhone &phone : paired) {
        // Two phones of one name are told apart by the start of their ids.
        const bool repeated = std::count_if(paired.cbegin(), paired.cend(), [&](const PairedPhone &p) { return p.name == phone.name; }) > 1;
        const QString name = repeated ? QStringLiteral("%1 (%2)").arg(phone.name, keyAccount(phone.id).left(8)) : phone.name;
        QString detail;
        if (phone.lastSeen)
            detail = QStringLiteral("Last connected ") + relativeDateText(phone.lastSeen, now).value_or(QString());
        else
            detail = QStringLiteral("Paired ") + relativeDateText(phone.added, now).value_or(QString());
        list.append(QVariantMap{{QStringLiteral("id"), phone.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("connected"), m_parts.link.isConnected(phone.id)},
                                {QStringLiteral("mustPairAgain"), m_parts.link.lacksKey(phone.id)}});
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
    [](QPointer<PhonesSection> self, LinkService *link, PairedPhones *phones, QUuid phone) -> QCoro::Task<void> {
        // What Undo puts back: the record, its place and its key.
        const QList<PairedPhone> before = phones->phones();
        const auto at = std::find_if(before.cbegin(), before.cend(), [&](const PairedPhone &p) { return p.id == phone; });
        if (at == before.cend())
            co_return;
        std::optional<QByteArray> key = co_await phones->keyOf(phone);
        if (!self) {
            if (key)
                crypto::wipe(*key);
            co_return;
        }
        std::expected<void, QString> removed = co_await link->removePhone(phone);
        if (!self) {
            if (key)
                crypto::wipe(*key);
            co_return;
        }
        self->setRemoveProblem(removed ? QString() : QStringLiteral("Couldn't remove the phone: ") + removed.error());
        self->forgetRemoved();
        if (key && !phones->isPaired(phone)) {
            const bool repeated = std::count_if(before.cbegin(), before.cend(), [&](const PairedPhone &p) { return p.name == at->name; }) > 1;
            const QString shown = repeated ? QStringLiteral("%1 (%2)").arg(at->name, keyAccount(at->id).left(8)) : at->name;
            self->m_removed = Removed{*at, qsizetype(at - before.cbegin()), std::move(*key), shown};
            self->m_undo.start();
            Q_EMIT self->removedChanged();
        } else if (key) {
            crypto::wipe(*key);
        }
    }(QPointer<PhonesSection>(this), &m_parts.link, &m_parts.phones, phone);
}

void PhonesSection::undoRemove()
{
    if (!m_removed)
        return;
    Removed removed = std::move(*m_removed);
    m_removed.reset();
    m_undo.stop();
    Q_EMIT removedChanged();
    [](QPointer<PhonesSection> self, LinkService *link, PairedPhones *phones, Removed removed) -> QCoro::Task<void> {
        std::expected<void, QString> back = co_await phones->restore(removed.phone, removed.position, removed.key);
        crypto::wipe(removed.key);
        if (!self)
            co_return;
        link->log(back ? QStringLiteral("put %1 %2 back").arg(removed.phone.name, keyAccount(removed.phone.id).left(8))
                       : QStringLiteral("couldn't put %1 back: %2").arg(removed.phone.name, back.error()));
        self->setRemoveProblem(back ? QString() : QStringLiteral("Couldn't put the phone back: ") + back.error());
    }(QPointer<PhonesSection>(this), &m_parts.link, &m_parts.phones, std::move(removed));
}

void PhonesSection::forgetRemoved()
{
    m_undo.stop();
    if (!m_removed)
        return;
    crypto::wipe(m_removed->key);
    m_removed.reset();
    Q_EMIT removedChanged();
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
