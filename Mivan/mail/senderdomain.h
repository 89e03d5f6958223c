#pragma once

#include <QString>

namespace mivel {

// The registrable domain of a sender text ("Acme <bills@mail.acme.co.uk>" gives "acme.co.uk") or
// of a bare address or host name, lower-cased, by the Public Suffix List: tenants of shared
// hosting suffixes stay apart ("alice.github.io" and "bob.github.io" are two domains). A host
// that has no registrable part (a public suffix itself, a single label) gives the host itself;
// a host with a space, a quote or an angle bracket left in it gives no domain (empty).
[[nodiscard]] QString senderDomain(const QString &sender);

} // namespace mivel
