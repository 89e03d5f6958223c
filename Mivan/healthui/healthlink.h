#pragma once

// The health page's own link, "mivel://health?focus=<key>&sync=1": the dashboard link that opens
// the health page with that focus (read as the query item it is, never as a substring of the
// link), and whether the wearables' sync was asked for ("sync=1" anywhere in the decoded query,
// also as part of a longer item). Pure.

#include <QUrl>

namespace mivel::health {

struct HealthLink {
    QUrl dashboard; // "mivel://dashboard?section=health[&focus=<key, percent-encoded>]"
    bool sync = false;
};

[[nodiscard]] HealthLink healthLink(const QUrl &url);

} // namespace mivel::health
