#pragma once

// The health page's own link, "mivel://health?focus=<key>&sync=1", read as the query items it
// holds (never as substrings of the link): the dashboard link that opens the health page with
// that focus, and whether the wearables' sync was asked for ("sync" exactly "1"). Pure.

#include <QUrl>

namespace mivel::health {

struct HealthLink {
    QUrl dashboard; // "mivel://dashboard?section=health[&focus=<key, percent-encoded>]"
    bool sync = false;
};

[[nodiscard]] HealthLink healthLink(const QUrl &url);

} // namespace mivel::health
