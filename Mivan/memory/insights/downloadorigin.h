#pragma once

// Where a downloaded file came from, and that address in a form that may be told to a model.
// Browsers (Chromium), wget and curl --xattr record the address in the file's extended attribute
// "user.xdg.origin.url". Download links are often signed (S3, Google Cloud, Azure, CloudFront):
// their query carries a signature, a token or credentials that let anyone fetch the file, so
// those values never leave the app.

#include <QString>

#include <optional>

namespace mivel {

// The "user.xdg.origin.url" attribute of the file at `path` (links followed); none when the file
// system or the file has none, or it is empty.
[[nodiscard]] std::optional<QString> downloadOrigin(const QString &path);

// The address with its user name and password removed and the values of signing and credential
// parameters ("X-Amz-Signature", "sig", "token", "Expires", ...), in the query and in the
// fragment, replaced by "•••"; any other secret it holds (a key in its path) is masked as
// memory text is. A text that is not an address is only masked.
[[nodiscard]] QString redactedAddress(const QString &address);

// Whether a query parameter of that name signs a link or carries a credential.
[[nodiscard]] bool isSigningParameter(const QString &name);

// The address without user name, password, query and fragment: what a card may open.
[[nodiscard]] QString bareAddress(const QString &address);

} // namespace mivel
