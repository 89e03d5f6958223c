#pragma once

// The mail address inside a sender text as mail sources report a header's sender: as a rule a
// display name and the address in angle brackets ("Ann Lee <Ann@Example.org>"), at times a bare
// address. Used where mail waiting for an answer is kept with its sender's address.

#include <QString>

namespace mivel {

// What follows the last "<" (the whole text when there is none), trimmed at both ends of "<",
// ">", space, double quote, tab, carriage return and line feed (other white space stays), and
// lower-cased character by character with Unicode's default mapping, whatever the locale.
// Any text is accepted and nothing checks that the result looks like an address: a display
// name without an address comes back whole, in lower case, and a sender text that ends with
// "<" gives "". Pure; safe from any thread.
[[nodiscard]] QString senderAddress(const QString &sender);

} // namespace mivel
