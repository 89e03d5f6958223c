#pragma once

// The phones allowed to hold a link with this computer, and the computer's own link identity.
//
// "phones.json" in the data folder (0600) keeps each phone's id, name, the time it paired and the
// time a session with it last started, in pairing order. The 32-byte key each phone proves lives
// only in the desktop's secret service (service "Mivel phone link", account the phone's id in
// upper-case text), never in the file: a key that can't be read turns that phone away until it
// pairs again, and a restored backup brings no keys.

#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <expected>
#include <optional>

namespace mivel {
class SecretStore;
class SettingsStore;
} // namespace mivel

namespace mivel::phone {

inline constexpr auto kPhoneKeyService = "Mivel phone link";
inline constexpr auto kMacIDKey = "link.macID";
// The longest phone name kept, in characters.
inline constexpr int kLongestPhoneName = 64;

struct PairedPhone {
    QUuid id;
    QString name;
    QDateTime added;
    std::optional<QDateTime> lastSeen;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &PairedPhone::id), json::field("name", &PairedPhone::name),
                          json::field("added", &PairedPhone::added), json::field("lastSeen", &PairedPhone::lastSeen)};
    }
    friend bool operator==(const PairedPhone &, const PairedPhone &) = default;
};

// A phone's name as it may be kept and shown: control and format characters (line breaks,
// direction overrides) dropped, runs of white space made one space, trimmed, cut to
// kLongestPhoneName characters without splitting a surrogate pair; "Phone" when nothing is left.
[[nodiscard]] QString cleanPhoneName(const QString &name);

// The account a phone's key is kept under: its id in upper-case hyphenated text.
[[nodiscard]] QString keyAccount(const QUuid &id);

// The computer's link identity under "link.macID"; a missing or unreadable value is replaced by
// a fresh random identity, kept from then on.
[[nodiscard]] QUuid macID(SettingsStore &settings);

// The paired phones. Used on the main thread.
class PairedPhones : public QObject
{
    Q_OBJECT
public:
    // `file` none: the list lives in memory only.
    PairedPhones(std::optional<QString> file, SecretStore &secrets, QObject *parent = nullptr);
    ~PairedPhones() override;

    [[nodiscard]] QList<PairedPhone> phones() const { return m_phones; }
    [[nodiscard]] std::optional<PairedPhone> phone(const QUuid &id) const;
    [[nodiscard]] bool isPaired(const QUuid &id) const;

    // Keeps the key in the secret service, then the phone at the end of the list (a phone that
    // pairs again replaces its old record and key). The reason in words when either couldn't be
    // written; a key written for a list that couldn't be saved is taken back, so the phone is
    // either wholly paired or not at all.
    QCoro::Task<std::expected<PairedPhone, QString>> add(QUuid id, QString name, QByteArray key, QDateTime now);

    // Whether a key can be kept in the secret service now (an item written and removed); why
    // not, in words: none answers, it has no default collection yet, it is locked or refused.
    QCoro::Task<std::expected<void, QString>> checkKeyring();

    // The key a phone proves; none when it isn't paired or its key can't be read (the secret
    // service locked, missing or without the item), with the reason in `why` when asked, and in
    // `gone` whether the secret service answered without a usable key (the phone must pair again).
    QCoro::Task<std::optional<QByteArray>> keyOf(QUuid id, QString *why = nullptr, bool *gone = nullptr);

    // Puts back a phone just removed, as it was (its record in its place, its key in the secret
    // service); the reason in words when either couldn't be written.
    QCoro::Task<std::expected<void, QString>> restore(PairedPhone phone, qsizetype position, QByteArray key);

    // Forgets the phone and its key. The reason in words when the list or the key couldn't be
    // changed (the phone is then still listed, or its key is left in the secret service).
    QCoro::Task<std::expected<void, QString>> remove(QUuid id);

    // Notes the start of a session with a paired phone (nothing for another id).
    std::expected<void, QString> markSeen(const QUuid &id, const QDateTime &now);

    // Why the last change couldn't be saved; empty once a save worked again.
    [[nodiscard]] QString saveProblem() const { return m_saveProblem; }

Q_SIGNALS:
    void changed();
    void saveProblemChanged();

private:
    std::expected<void, QString> save(QList<PairedPhone> phones);
    void setSaveProblem(const QString &problem);

    PrivateStore<QList<PairedPhone>> m_store;
    SecretStore &m_secrets;
    QList<PairedPhone> m_phones;
    QString m_saveProblem;
};

} // namespace mivel::phone
