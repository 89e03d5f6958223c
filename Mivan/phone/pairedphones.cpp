#include "phone/pairedphones.h"

#include "app/crypto.h"
#include "app/settingsstore.h"
#include "platform/secretstore.h"

#include "phone/handshakerecords.h"

#include <algorithm>

namespace mivel::phone {

namespace {

QString secretFailureText(const SecretFailure &failure)
{
    switch (failure.kind) {
    case SecretFailure::Kind::NotFound:
        return QStringLiteral("its key isn't in the keyring any more");
    case SecretFailure::Kind::Unavailable:
        return failure.message.isEmpty()
                   ? QStringLiteral("no keyring answers (is a secret service such as GNOME Keyring running?)")
                   : QStringLiteral("no keyring answers: ") + failure.message;
    case SecretFailure::Kind::Denied:
        return failure.message.isEmpty() ? QStringLiteral("the keyring refused access")
                                         : QStringLiteral("the keyring refused access: ") + failure.message;
    case SecretFailure::Kind::Failed:
        break;
    }
    if (failure.message.isEmpty())
        return QStringLiteral("the keyring failed");
    return failure.message.startsWith(QLatin1String("the keyring")) ? failure.message
                                                                     : QStringLiteral("the keyring failed: ") + failure.message;
}

} // namespace

QString cleanPhoneName(const QString &name)
{
    QString kept;
    kept.reserve(qMin(name.size(), qsizetype(kLongestPhoneName) * 2));
    bool space = false;
    int characters = 0;
    for (qsizetype i = 0; i < name.size() && characters < kLongestPhoneName; ++i) {
        char32_t c = name.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            width = 2;
        } else if (QChar::isSurrogate(c)) {
            continue; // a lone half of a pair
        }
        const auto category = QChar::category(c);
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format
                             || category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse
                             || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (QChar::isSpace(c) || control) {
            // A line break or a tab parts words like a space; format characters join nothing.
            if (QChar::isSpace(c) || category == QChar::Other_Control)
                space = !kept.isEmpty();
            i += width - 1;
            continue;
        }
        if (space) {
            if (characters + 1 >= kLongestPhoneName)
                break;
            kept.append(QLatin1Char(' '));
            ++characters;
            space = false;
        }
        kept.append(name.mid(i, width));
        ++characters;
        i += width - 1;
    }
    return kept.isEmpty() ? QStringLiteral("Phone") : kept;
}

QString keyAccount(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid macID(SettingsStore &settings)
{
    const QUuid kept = QUuid::fromString(settings.stringValue(QString::fromLatin1(kMacIDKey)));
    if (!kept.isNull())
        return kept;
    const QUuid made = QUuid::createUuid();
    settings.setValue(QString::fromLatin1(kMacIDKey), made.toString(QUuid::WithoutBraces).toUpper());
    return made;
}

PairedPhones::PairedPhones(std::optional<QString> file, SecretStore &secrets, QObject *parent)
    : QObject(parent)
    , m_store(std::move(file), QList<PairedPhone>{}, StoreFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly})
    , m_secrets(secrets)
    , m_phones(m_store.value())
{
}

PairedPhones::~PairedPhones() = default;

std::optional<PairedPhone> PairedPhones::phone(const QUuid &id) const
{
    for (const PairedPhone &p : m_phones)
        if (p.id == id)
            return p;
    return std::nullopt;
}

bool PairedPhones::isPaired(const QUuid &id) const
{
    return phone(id).has_value();
}

std::expected<void, QString> PairedPhones::save(QList<PairedPhone> phones)
{
    m_store.setValue(phones);
    std::expected<void, QString> saved = m_store.save();
    if (!saved) {
        setSaveProblem(saved.error());
        return saved;
    }
    setSaveProblem(QString());
    if (phones != m_phones) {
        m_phones = std::move(phones);
        Q_EMIT changed();
    }
    return {};
}

void PairedPhones::setSaveProblem(const QString &problem)
{
    if (problem == m_saveProblem)
        return;
    m_saveProblem = problem;
    Q_EMIT saveProblemChanged();
}

QCoro::Task<std::expected<PairedPhone, QString>> PairedPhones::add(QUuid id, QString name, QByteArray key, QDateTime now)
{
    if (id.isNull() || key.size() != handshake::kKeyLength) {
        crypto::wipe(key);
        co_return std::unexpected(QStringLiteral("The phone sent no usable identity."));
    }
    QByteArray text = key.toBase64();
    crypto::wipe(key);
    const std::optional<PairedPhone> before = phone(id);
    std::expected<void, SecretFailure> written = co_await m_secrets.write(QString::fromLatin1(kPhoneKeyService), keyAccount(id),
                                                                         QString::fromLatin1(text));
    crypto::wipe(text);
    if (!written)
        co_return std::unexpected(QStringLiteral("The phone's key couldn't be kept: ") + secretFailureText(written.error()));

    PairedPhone paired{id, cleanPhoneName(name), now, now};
    QList<PairedPhone> next = m_phones;
    next.removeIf([&](const PairedPhone &p) { return p.id == id; });
    next.append(paired);
    std::expected<void, QString> saved = save(std::move(next));
    if (!saved) {
        // Half a pairing helps nobody: a new phone's key goes again. A phone paired before keeps
        // its record, and the new key it just received: its old one is gone from the keyring.
        if (!before)
            co_await m_secrets.remove(QString::fromLatin1(kPhoneKeyService), keyAccount(id));
        co_return std::unexpected(saved.error());
    }
    co_return paired;
}

QCoro::Task<std::expected<void, QString>> PairedPhones::checkKeyring()
{
    // A throwaway item written and taken out again: what a pairing's key will need.
    const QString service = QString::fromLatin1(kPhoneKeyService);
    const QString account = QStringLiteral("check");
    std::expected<void, SecretFailure> written = co_await m_secrets.write(service, account, QStringLiteral("-"));
    if (!written)
        co_return std::unexpected(secretFailureText(written.error()));
    (void)co_await m_secrets.remove(service, account);
    co_return {};
}

QCoro::Task<std::optional<QByteArray>> PairedPhones::keyOf(QUuid id, QString *why, bool *gone)
{
    if (gone)
        *gone = false;
    if (!isPaired(id)) {
        if (why)
            *why = QStringLiteral("it isn't paired");
        co_return std::nullopt;
    }
    std::expected<QString, SecretFailure> read = co_await m_secrets.read(QString::fromLatin1(kPhoneKeyService), keyAccount(id));
    if (!read) {
        if (why)
            *why = secretFailureText(read.error());
        if (gone)
            *gone = read.error().kind == SecretFailure::Kind::NotFound;
        co_return std::nullopt;
    }
    QByteArray text = read->toLatin1();
    read->fill(QLatin1Char('\0'));
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    crypto::wipe(text);
    if (!decoded || decoded.decoded.size() != handshake::kKeyLength) {
        if (decoded)
            crypto::wipe(decoded.decoded);
        if (why)
            *why = QStringLiteral("its key in the keyring is damaged");
        if (gone)
            *gone = true;
        co_return std::nullopt;
    }
    co_return std::move(decoded.decoded);
}

QCoro::Task<std::expected<void, QString>> PairedPhones::restore(PairedPhone phone, qsizetype position, QByteArray key)
{
    if (phone.id.isNull() || key.size() != handshake::kKeyLength) {
        crypto::wipe(key);
        co_return std::unexpected(QStringLiteral("The phone's key is gone."));
    }
    QByteArray text = key.toBase64();
    crypto::wipe(key);
    std::expected<void, SecretFailure> written = co_await m_secrets.write(QString::fromLatin1(kPhoneKeyService),
                                                                         keyAccount(phone.id), QString::fromLatin1(text));
    crypto::wipe(text);
    if (!written)
        co_return std::unexpected(QStringLiteral("The phone's key couldn't be put back: ") + secretFailureText(written.error()));
    QList<PairedPhone> next = m_phones;
    next.removeIf([&](const PairedPhone &p) { return p.id == phone.id; });
    next.insert(std::clamp<qsizetype>(position, 0, next.size()), phone);
    std::expected<void, QString> saved = save(std::move(next));
    if (!saved) {
        co_await m_secrets.remove(QString::fromLatin1(kPhoneKeyService), keyAccount(phone.id));
        co_return std::unexpected(saved.error());
    }
    co_return {};
}

QCoro::Task<std::expected<void, QString>> PairedPhones::remove(QUuid id)
{
    QList<PairedPhone> next = m_phones;
    next.removeIf([&](const PairedPhone &p) { return p.id == id; });
    std::expected<void, QString> saved = save(std::move(next));
    if (!saved)
        co_return std::unexpected(saved.error());
    std::expected<void, SecretFailure> removed = co_await m_secrets.remove(QString::fromLatin1(kPhoneKeyService), keyAccount(id));
    if (!removed)
        co_return std::unexpected(QStringLiteral("The phone is removed, but its key stays in the keyring: ")
                                  + secretFailureText(removed.error()));
    co_return {};
}

std::expected<void, QString> PairedPhones::markSeen(const QUuid &id, const QDateTime &now)
{
    QList<PairedPhone> next = m_phones;
    for (PairedPhone &p : next) {
        if (p.id == id) {
            p.lastSeen = now;
            return save(std::move(next));
        }
    }
    return {};
}

} // namespace mivel::phone
