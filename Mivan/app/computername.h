#pragma once

// The name the user gave this computer: the pretty host name that hostnamed keeps in
// /etc/machine-info ("Ana's laptop"), which the desktop's settings show and set.

#include <QByteArray>
#include <QString>

namespace mivel {

// PRETTY_HOSTNAME of a machine-info file's text, its quotes taken off and control characters
// left out, at most 64 characters; "" when the file names none.
[[nodiscard]] QString prettyHostNameOf(const QByteArray &machineInfo);
// The pretty host name of this computer, else its host name; "" when it has neither.
[[nodiscard]] QString computerName(const QString &machineInfoFile = QStringLiteral("/etc/machine-info"));

} // namespace mivel
