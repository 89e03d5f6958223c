#pragma once

// The remote MCP services and their sign-in servers speak through the app's one HTTP exchange
// (app/httpexchange.h). Requests that carry a token or a form never follow a redirect; plain
// reads of metadata follow one to the same origin.

#include "app/httpexchange.h"

#include <QUrl>

namespace mivel {

// Whether the app may send a sign-in or a token to `url`: https, or plain http to this machine
// (127.0.0.0/8, ::1, "localhost"), with a host and no user name or password in the address.
[[nodiscard]] bool isSafeEndpoint(const QUrl &url);

} // namespace mivel
