#include "home/localerror.h"

namespace mivel {

QString LocalError::message() const
{
    switch (kind) {
    case Kind::Cant: return text;
    case Kind::NotAnswering: return QStringLiteral("The device isn't answering.");
    case Kind::PairAgain: return QStringLiteral("This device needs connecting again.");
    case Kind::NotLocal: return QStringLiteral("That address isn't on your home network.");
    case Kind::TimedOut: return QStringLiteral("The device didn't answer in time.");
    case Kind::Unreachable: return QStringLiteral("Mivel couldn't reach the device. Check that it's on and on your home network.");
    case Kind::WrongCertificate:
        return QStringLiteral("The device showed a different certificate from the one it had when it was connected. "
                              "If you replaced it, connect it again.");
    }
    return {};
}

} // namespace mivel
