#include "phone/linkerror.h"

namespace mivel::phone {

QString description(LinkError error)
{
    switch (error) {
    case LinkError::closed:
        return QStringLiteral("The connection closed.");
    case LinkError::tooLarge:
        return QStringLiteral("That was too large to send.");
    case LinkError::refused:
        return QStringLiteral("Your computer didn't accept this phone. Pair it again.");
    case LinkError::badFrame:
        return QStringLiteral("Something garbled arrived.");
    case LinkError::timeout:
        return QStringLiteral("Your computer didn't answer.");
    case LinkError::unreadable:
        return QStringLiteral("Something arrived that this version doesn't know yet.");
    case LinkError::wrongKey:
        return QStringLiteral("This phone's key didn't match. Pair it again.");
    case LinkError::wrongCode:
        return QStringLiteral("That pairing code didn't match.");
    }
    return QString();
}

QString LinkFailure::message() const
{
    if (const auto *own = std::get_if<LinkError>(&what))
        return description(*own);
    if (const auto *local = std::get_if<LocalFailure>(&what))
        return local->text;
    const auto &network = std::get<NetworkFailure>(what);
    return network.text.isEmpty() ? QStringLiteral("The network failed.") : network.text;
}

} // namespace mivel::phone
