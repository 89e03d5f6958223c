#pragma once

// The user's contacts as the person tool looks people up: by name, best match first. Contacts
// here are a folder of vCards (vcardbook.h); "allowed" means the user set such a folder up.

#include <QList>
#include <QString>
#include <QStringList>

namespace mivel {

struct ContactCard {
    QString formattedName; // FN
    QString givenName;
    QString familyName;
    QStringList nicknames;
    QString organization; // the organisation's name, without its units
    QStringList emails;   // in the card's order, labels dropped
    QStringList phones;   // in the card's order, as text ("+39 333 123 4567")

    // Given and family name joined by a space; the formatted name when the card has neither.
    [[nodiscard]] QString displayName() const;
    bool operator==(const ContactCard &) const = default;
};

class ContactSource
{
public:
    enum class Access { Allowed, NotAllowed };

    virtual ~ContactSource() = default;
    [[nodiscard]] virtual Access access() const = 0;
    // The contacts whose names match `name`, best match first.
    [[nodiscard]] virtual QList<ContactCard> matching(const QString &name) const = 0;
};

} // namespace mivel
